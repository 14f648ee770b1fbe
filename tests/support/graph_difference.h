// Compares two model graphs element by element, for tests that two readers build the same model.
#pragma once

#include <string>

#include "model_tool/graph/model_graph.h"

namespace test_support {

// The first difference between a and b, described for a person, or empty when both hold the
// same model: the same document name and root, and the same elements in the same order with the
// same metaclasses, texts, qualified names, kinds, lists, references and actions.
std::string GraphDifference(const model_tool::ModelGraph& a, const model_tool::ModelGraph& b);

}  // namespace test_support
