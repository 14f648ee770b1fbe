// How .cvm model files (version 1, docs/cvm-format.md) are read: the one place that picks the
// one-pass reader (cvm_one_pass_reader.h) or the reader with the document tree (cvm_tree_reader.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model_tool/formats/cvm/cvm_one_pass_reader.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool {

// Parses text as a .cvm document and returns the finished graph: in one pass when the one-pass
// reader takes it, else through the document tree, which also says what is wrong with a faulty
// file. fileName names the file in every LoadError and gives the default model name.
ModelGraph ReadCvm(std::string_view text, const std::string& fileName);

// The same for a text that comes in through pieces, read through a window of windowBytes, so
// that a large file is never held whole. Only when the one-pass reader declines is wholeText
// asked for the whole text (read once more), for the reader with the document tree.
ModelGraph ReadCvm(const TextPieces& pieces, std::size_t windowBytes,
                   const std::function<std::string()>& wholeText, const std::string& fileName);

}  // namespace model_tool
