#include "model_tool/model_loader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model_access/quote.h"
#include "model_tool/cvm_reader.h"
#include "model_tool/load_error.h"
#include "model_tool/root_sniffer.h"
#include "model_tool/xmi/xmi_reader.h"
#include "model_tool/zip_reader.h"

namespace model_tool {

static std::string ReadWholeFile(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status))
    throw LoadError(path, 0, 0, "no such file");
  if (!std::filesystem::is_regular_file(status))
    throw LoadError(path, 0, 0, "not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(path, 0, 0, std::string("cannot be read: ") + std::strerror(errno));
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw LoadError(path, 0, 0, "reading failed");
  return std::move(content).str();
}

ModelGraph LoadModelFile(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  return LoadModelText(text, path);
}

ModelGraph LoadModelText(std::string_view text, const std::string& fileName) {
  if (LooksZipped(text)) return ReadZippedModel(text, fileName);
  const RootName root = SniffRootElement(text);
  if (root.name == "cvm") return ReadCvm(text, fileName);
  if (root.name.empty())
    throw LoadError(fileName, root.line, root.column, "no root element: this is not a model file");
  return ReadXmi(text, fileName);
}

}  // namespace model_tool
