// The error of a model file that cannot be loaded.
#include "model_tool/formats/load_error.h"

namespace model_tool {

LoadError::LoadError(std::string file, int line, int column, std::string message)
    : ToolError(model_access::FileLocation{std::move(file), line, column}, std::move(message)) {}

}  // namespace model_tool
