// Fuzz target: the one-pass reading of XML agrees with pugixml's. Whatever it takes, pugixml takes
// too, into the same tree; a text it takes that pugixml refuses, or a tree that differs, stops
// the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model_tool/formats/xmi/xml_tree.h"
#include "xml_tree_difference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string_view::npos) return 0;  // refused before either reads it
  model_tool::XmlTree onePass;
  if (!onePass.Load(text).ok || !onePass.ReadInOnePass()) return 0;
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
