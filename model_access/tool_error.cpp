// The located form of the tool's errors.
#include "model_access/tool_object.h"

namespace model_access {

namespace {

std::string Located(const FileLocation& location, const std::string& message) {
  std::string located = location.file;
  if (location.line > 0) {
    located.append(":").append(std::to_string(location.line));
    if (location.column > 0) located.append(":").append(std::to_string(location.column));
  }
  located.append(": ").append(message);
  return located;
}

}  // namespace

// The base class is initialised first, so Located reads both arguments before the members move
// them away.
ToolError::ToolError(FileLocation location, std::string message)
    : std::runtime_error(Located(location, message)),
      location_(std::move(location)),
      message_(std::move(message)) {}

}  // namespace model_access
