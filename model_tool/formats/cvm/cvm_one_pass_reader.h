// The way large .cvm files are opened: one pass over the text that builds the graph as it goes,
// with no document tree in memory. It takes the plain shape that people and tools write (the XML
// declaration, elements, attributes, references to characters and the predefined entities,
// comments between elements) and declines everything else, even where that would be valid: a
// CDATA section, a processing instruction, a reference text with a comment in it, and any fault
// at all. The reader with the document tree then reads the file and, where it is faulty, says
// what is wrong and where. For every file it takes, it builds the same graph as that reader.
//
// It can also read a file as it comes in, through a window of a few megabytes, so that the text of
// a large model is never held whole. A tag, a reference text or a comment longer than the window
// is declined then, one longer than a quarter of it may be, and the caller reads the file whole.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// The finished graph of text, or nothing when text is not of the plain shape or not valid.
// fileName gives the default model name.
std::optional<ModelGraph> TryReadCvmInOnePass(std::string_view text, const std::string& fileName);

// Gives the next piece of a text: fills up to room bytes at into and says how many, 0 at the end
// of the text, or nothing when the text cannot be read on (which makes the reader decline).
using TextPieces = std::function<std::optional<std::size_t>(char* into, std::size_t room)>;

inline constexpr std::size_t kDefaultReadWindowBytes = std::size_t{4} << 20;

// The same for the text that pieces gives, read through a window of windowBytes.
std::optional<ModelGraph> TryReadCvmInOnePass(const TextPieces& pieces, const std::string& fileName,
                                              std::size_t windowBytes = kDefaultReadWindowBytes);

}  // namespace model_tool
