// The error of a model file that cannot be loaded: which file, where in it, and what is wrong.
#pragma once

#include <string>

#include "model_access/tool_object.h"

namespace model_tool {

class LoadError : public model_access::ToolError {
 public:
  // line and column are 1-based; 0 means the place is not known (the file as a whole).
  LoadError(std::string file, int line, int column, std::string message);

  const std::string& File() const { return Location()->file; }
  int Line() const { return Location()->line; }
  int Column() const { return Location()->column; }
};

}  // namespace model_tool
