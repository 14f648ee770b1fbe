// The message of a closed model, out of the way of the checks that are inlined everywhere.
#include "model_tool/server/served_model.h"

#include "model_access/quote.h"

namespace model_tool {

void ServedModel::ThrowClosed() const {
  throw model_access::ToolError("the model " + model_access::Quote(path_) + " has been closed");
}

}  // namespace model_tool
