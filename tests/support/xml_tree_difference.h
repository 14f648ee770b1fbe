// Compares two parsed XML trees row by row, for tests and fuzzing that hold the one-pass reading
// of a text to pugixml's.
#pragma once

#include <string>

#include "model_tool/formats/xmi/xml_tree.h"

namespace test_support {

// "" when the trees hold the same rows (kind, name, text, attributes, place), else the first
// difference.
std::string XmlTreeDifference(const model_tool::XmlTree& a, const model_tool::XmlTree& b);

}  // namespace test_support
