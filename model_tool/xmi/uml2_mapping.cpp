#include "model_tool/xmi/uml2_mapping.h"

#include "model_tool/load_error.h"

namespace model_tool {

ModelGraph MapUml2(XmiDocument& doc) {
  throw LoadError(doc.Path(), 0, 0, "UML 2 models cannot be read yet");
}

}  // namespace model_tool
