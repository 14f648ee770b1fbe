#include "model_tool/formats/load_error.h"

namespace model_tool {

static std::string Located(const std::string& file, int line, int column, const std::string& message) {
  std::string located = file;
  if (line > 0) {
    located.append(":").append(std::to_string(line));
    if (column > 0) located.append(":").append(std::to_string(column));
  }
  located.append(": ").append(message);
  return located;
}

LoadError::LoadError(std::string file, int line, int column, std::string message)
    : ToolError(Located(file, line, column, message)),
      file_(std::move(file)),
      line_(line),
      column_(column),
      message_(std::move(message)) {}

}  // namespace model_tool
