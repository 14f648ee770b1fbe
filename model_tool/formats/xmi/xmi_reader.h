// The reader of standard XMI models (UML 2.x and UML 1.x flavours), presented through the same
// graph as the tool's own files.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// Parses text as an XMI document; path names the file in messages and anchors the directory
// tree from which referenced local files may be loaded. Throws LoadError for a file that is not
// XML, not XMI or not UML; everything else it skips is recorded in the graph's load notes.
ModelGraph ReadXmi(std::string_view text, const std::string& path);
// The same for a text the caller gives up, freed once parsed.
ModelGraph ReadXmi(std::string&& text, const std::string& path);
// The same for the bytes of the file at path, which may be read where they lie; readAgain reads
// the file anew, should that reading leave them to pugixml after writing over them.
ModelGraph ReadXmi(std::string&& text, const std::string& path,
                   const std::function<std::string()>& readAgain);

// The name a model document gets: its file's name without directory and last extension; for
// a member of an archive ("dir/a.zargo!m.xmi", "dir/a.mdzip!m.model") the archive's.
std::string DocumentNameOf(const std::string& path);

}  // namespace model_tool
