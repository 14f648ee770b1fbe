// Zipped models (.zargo archives and zipped XMI): finds the model member and reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// True when bytes begin like a zip archive.
bool LooksZipped(std::string_view bytes);

// Members inflated, on this thread, to tell a model member by its root element; tests read it to
// show that an archive of many members costs no more than one of a few.
std::size_t& ZipMembersSniffed();

// Reads the model member of the zip archive held in bytes; path names the archive in messages.
ModelGraph ReadZippedModel(std::string_view bytes, const std::string& path);

}  // namespace model_tool
