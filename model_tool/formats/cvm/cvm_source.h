// Places in the source text of a .cvm file: line and column for messages, where an attribute is
// written, and the raw content of an element, which the reader needs where XML text is mixed.
#pragma once

#include <cstddef>
#include <string_view>

namespace model_tool {

struct SourcePlace {
  int line = 1;    // 1-based; a line ends at LF, CR LF or a lone CR
  int column = 1;  // 1-based, counted in characters (UTF-8 sequences), a tab counting one
};

// The place of the byte at offset (clamped to the text's end).
SourcePlace PlaceOf(std::string_view text, std::size_t offset);

// The offset of the occurrence-th (1-based) attribute named name in the start tag that begins
// at tagOffset (its '<'); the tag's own offset when there is no such attribute.
std::size_t AttributeOffset(std::string_view text, std::size_t tagOffset, std::string_view name,
                            int occurrence = 1);

// The raw content of the element whose start tag begins at tagOffset, between its start and end
// tags; empty for an empty-element tag. The element must hold no child elements (only text,
// CDATA, comments and processing instructions), and the text must be well-formed.
std::string_view RawContent(std::string_view text, std::size_t tagOffset);

}  // namespace model_tool
