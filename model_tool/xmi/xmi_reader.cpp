/*
 * Refuses every XMI model: ReadXmi ignores the bytes and throws LoadError with the path.
 */
#include "model_tool/xmi/xmi_reader.h"

#include "model_tool/load_error.h"

namespace model_tool {

ModelGraph ReadXmi(std::string_view, const std::string& path) {
  throw LoadError(path, 0, 0, "XMI models cannot be read yet");
}

}  // namespace model_tool
