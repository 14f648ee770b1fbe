// Reading a model file of any format the stand-in tool knows into a finished ModelGraph.
#pragma once

#include <string>
#include <string_view>

#include "model_tool/model_graph.h"

namespace model_tool {

// Reads the file at path, tells its format from its content (never from its name) and loads it.
// Throws LoadError naming the file (and line and column where the content is at fault).
ModelGraph LoadModelFile(const std::string& path);

// Loads model text already in memory; fileName is used in messages and for the default name.
ModelGraph LoadModelText(std::string_view text, const std::string& fileName);

}  // namespace model_tool
