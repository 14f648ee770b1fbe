/*
 * Answers every call with a LoadError that carries fileName, whatever the text.
 */
#include "model_tool/cvm_reader.h"
#include "model_tool/load_error.h"
namespace model_tool {
ModelGraph ReadCvm(std::string_view, const std::string& fileName) {
  throw LoadError(fileName, 0, 0, "the .cvm reader is not written yet");
}
}  // namespace model_tool
