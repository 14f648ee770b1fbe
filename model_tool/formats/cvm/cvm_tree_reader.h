// The reader of .cvm model files (version 1, docs/cvm-format.md) through a pugixml document tree:
// it takes every valid file and says where a faulty one breaks which rule. ReadCvm (cvm_reader.h)
// gives it the files that the one-pass reader declines.
#pragma once

#include <string>
#include <string_view>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// Parses text as a .cvm document and returns the finished graph. fileName names the file in
// every LoadError and gives the default model name. Throws LoadError for any breach of the format.
ModelGraph ReadCvmWithDocumentTree(std::string_view text, const std::string& fileName);

}  // namespace model_tool
