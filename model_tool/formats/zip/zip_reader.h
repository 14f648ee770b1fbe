// Zipped models (.zargo archives and zipped XMI): finds the model member and reads it.
#pragma once

#include <string>
#include <string_view>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// True when bytes begin like a zip archive.
bool LooksZipped(std::string_view bytes);

// Reads the model member of the zip archive held in bytes; path names the archive in messages.
ModelGraph ReadZippedModel(std::string_view bytes, const std::string& path);

}  // namespace model_tool
