/*
 * Tells zipped input by its first four bytes, so shorter input never matches; reading it always
 * throws LoadError.
 */
#include "model_tool/zip_reader.h"

#include "model_tool/load_error.h"

namespace model_tool {

bool LooksZipped(std::string_view bytes) { return bytes.starts_with("PK\x03\x04"); }

ModelGraph ReadZippedModel(std::string_view, const std::string& path) {
  throw LoadError(path, 0, 0, "zipped models cannot be read yet");
}

}  // namespace model_tool
