// The way large .cvm files are opened: one pass over the text that builds the graph as it goes,
// with no document tree in memory. It takes the plain shape that people and tools write (the XML
// declaration, elements, attributes, references to characters and the predefined entities,
// comments between elements) and declines everything else, even where that would be valid: a
// CDATA section, a processing instruction, a reference text with a comment in it, and any fault
// at all. The reader with the document tree then reads the file and, where it is faulty, says
// what is wrong and where. For every file it takes, it builds the same graph as that reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model_tool/model_graph.h"

namespace model_tool {

// The finished graph of text, or nothing when text is not of the plain shape or not valid.
// fileName gives the default model name.
std::optional<ModelGraph> TryReadCvmInOnePass(std::string_view text, const std::string& fileName);

}  // namespace model_tool
