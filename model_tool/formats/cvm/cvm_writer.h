// Writes a model graph as a .cvm file (format version 1) that the .cvm reader loads back into
// the same model: the same elements, Ids, texts, lists and references.
#pragma once

#include <string>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// The .cvm text of a finished graph. Each element is written where a walk from the root first
// meets it and as <ref> everywhere after; elements the walk never meets are written in the
// root's <steps> list, where nothing of the report looks. Ids the reader assigned ("#n") are
// left out where the reader will assign the same again, and renamed otherwise, with every
// reference to them. Throws model_access::ToolError when a text holds a control character,
// which XML cannot carry.
std::string WriteCvm(const ModelGraph& graph);

}  // namespace model_tool
