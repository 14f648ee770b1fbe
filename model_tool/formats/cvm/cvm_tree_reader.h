// The reader of the tool's own model file format, .cvm version 1 (docs/cvm-format.md).
#pragma once

#include <string>
#include <string_view>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// Parses text as a .cvm document and returns the finished graph. fileName names the file in
// every LoadError and gives the default model name. Throws LoadError for any breach of the format.
// Files of the usual shape are read in one pass without a document tree
// (cvm_one_pass_reader.h); any other file, and every faulty one, by ReadCvmWithDocumentTree.
ModelGraph ReadCvm(std::string_view text, const std::string& fileName);

// The same through a pugixml document tree, for every file: the reader that explains faults.
ModelGraph ReadCvmWithDocumentTree(std::string_view text, const std::string& fileName);

}  // namespace model_tool
