// Fuzz target: the two .cvm readers agree. Whatever the one-pass reader takes, the reader with
// the document tree takes too, and both build the same graph; a file the one-pass reader takes
// and the other refuses, or a graph that differs, stops the run. The one-pass reader also reads
// the input in small pieces through a small window: what it takes so, it takes whole, to the
// same graph.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "graph_difference.h"
#include "model_tool/formats/cvm/cvm_one_pass_reader.h"
#include "model_tool/formats/cvm/cvm_tree_reader.h"
#include "model_tool/formats/load_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string name = "fuzz.cvm";
  const std::optional<model_tool::ModelGraph> onePass = model_tool::TryReadCvmInOnePass(text, name);
  std::size_t at = 0;
  const model_tool::TextPieces pieces = [&](char* into,
                                            std::size_t room) -> std::optional<std::size_t> {
    const std::size_t piece = std::min({room, text.size() - at, std::size_t{1} + at % 97});
    text.copy(into, piece, at);
    at += piece;
    return piece;
  };
  if (const auto inPieces = model_tool::TryReadCvmInOnePass(pieces, name, 256)) {
    if (!onePass) {
      std::fprintf(stderr, "the one-pass reader took in pieces what it declines whole\n");
      std::abort();
    }
    const std::string difference = test_support::GraphDifference(*inPieces, *onePass);
    if (!difference.empty()) {
      std::fprintf(stderr, "read in pieces and whole, the graphs differ: %s\n", difference.c_str());
      std::abort();
    }
  }
  if (!onePass) return 0;
  try {
    const model_tool::ModelGraph tree = model_tool::ReadCvmWithDocumentTree(text, name);
    const std::string difference = test_support::GraphDifference(*onePass, tree);
    if (!difference.empty()) {
      std::fprintf(stderr, "the readers disagree: %s\n", difference.c_str());
      std::abort();
    }
  } catch (const model_tool::LoadError& error) {
    std::fprintf(stderr, "the one-pass reader took a file the other refuses: %s\n", error.what());
    std::abort();
  }
  return 0;
}
