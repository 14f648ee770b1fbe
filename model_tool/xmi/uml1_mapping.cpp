/*
 * Rejects every UML 1.x document by throwing LoadError with its path.
 */
#include "model_tool/xmi/uml1_mapping.h"

#include "model_tool/load_error.h"

namespace model_tool {

ModelGraph MapUml1(XmiDocument& doc) {
  throw LoadError(doc.Path(), 0, 0, "UML 1.x models cannot be read yet");
}

}  // namespace model_tool
