// Fuzz target: the one-pass reading of XML agrees with pugixml's. Whatever it takes, pugixml takes
// too, into the same tree; a text it takes that pugixml refuses, or a tree that differs, stops
// the run. Read where its bytes lie, it takes the same texts into the same trees.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model_tool/formats/xmi/xml_tree.h"
#include "xml_tree_difference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string_view::npos) return 0;  // refused before either reads it
  model_tool::XmlTree onePass;
  const bool took = onePass.Load(text).ok && onePass.ReadInOnePass();
  // Where its bytes lie, the text is taken or left as its copy is, into the same tree.
  std::string own;
  own.reserve(text.size() + 64);
  own.assign(text);
  if (model_tool::XmlTree::CanReadInPlace(own)) {
    model_tool::XmlTree inPlace;
    if (inPlace.ReadInPlace(own) != took) {
      std::fprintf(stderr, took ? "left to pugixml in place, read in one pass as a copy\n"
                                : "read in one pass in place, left to pugixml as a copy\n");
      std::abort();
    }
    const std::string difference = took ? test_support::XmlTreeDifference(inPlace, onePass) : "";
    if (!difference.empty()) {
      std::fprintf(stderr, "the tree read in place differs: %s\n", difference.c_str());
      std::abort();
    }
  }
  if (!took) return 0;
  model_tool::XmlTree pugixml;
  if (!pugixml.LoadWithPugixml(text).ok) {
    std::fprintf(stderr, "read in one pass a text pugixml refuses\n");
    std::abort();
  }
  const std::string difference = test_support::XmlTreeDifference(onePass, pugixml);
  if (!difference.empty()) {
    std::fprintf(stderr, "the trees differ: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
