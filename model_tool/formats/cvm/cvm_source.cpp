/*
 * Finds places and raw passages in a text by scanning its characters, with no document tree. One
 * scan turns a byte offset into a line and column, one finds an attribute's name within a tag, and
 * one cuts out an element's content as written. A tag is given by the offset of its '<'. Nothing
 * is kept between calls, and malformed text leads to a fallback result, not an error.
 */
#include "model_tool/formats/cvm/cvm_source.h"

namespace model_tool {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The offset just past the '>' of the tag that begins at tagOffset; quoted values may hold '>'.
// Sets empty when the tag ends in "/>".
std::size_t TagEnd(std::string_view text, std::size_t tagOffset, bool& empty) {
  char quote = 0;
  for (std::size_t i = tagOffset + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      empty = text[i - 1] == '/';
      return i + 1;
    }
  }
  // An unclosed tag counts as empty, so RawContent gives nothing for it.
  empty = true;
  return text.size();
}

std::size_t PastTerminator(std::string_view text, std::size_t from, std::string_view terminator) {
  const std::size_t found = text.find(terminator, from);
  return found == std::string_view::npos ? text.size() : found + terminator.size();
}

}  // namespace

SourcePlace PlaceOf(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  SourcePlace place;
  std::size_t i = 0;
  if (text.starts_with("\xEF\xBB\xBF") && offset >= 3)
    i = 3;  // the byte-order mark is no character
  for (; i < offset; ++i) {
    const char c = text[i];
    // A CR LF pair counts once, at its LF: in "a\r\nbc", offset 4 is column 2 of the second line.
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++place.line;
      // UTF-8 continuation bytes are passed over, so a two-byte character advances the column by
      // one.
      place.column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++place.column;
    }
  }
  return place;
}

std::size_t AttributeOffset(std::string_view text, std::size_t tagOffset, std::string_view name,
                            int occurrence) {
  std::size_t i = tagOffset + 1;
  while (i < text.size() && !IsSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size() || text[i] == '>' || text[i] == '/') break;
    const std::size_t nameStart = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>') ++i;
    // occurrence counts from 1 and drops only on a matching name: in <a id="1" id="2">, occurrence
    // 2 gives offset 10.
    if (text.substr(nameStart, i - nameStart) == name && --occurrence == 0) return nameStart;
    while (i < text.size() && text[i] != '"' && text[i] != '\'' && text[i] != '>') ++i;
    if (i >= text.size() || text[i] == '>') break;
    // Jumping past the closing quote keeps text inside a value from being taken for a name.
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string_view::npos) break;
    i = close + 1;
  }
  return tagOffset;
}

// The result is a view into text, with references undecoded and comments and CDATA markers still
// in it.
std::string_view RawContent(std::string_view text, std::size_t tagOffset) {
  bool empty = false;
  const std::size_t start = TagEnd(text, tagOffset, empty);
  if (empty) return {};
  std::size_t i = start;
  while (i < text.size()) {
    const std::size_t open = text.find('<', i);
    if (open == std::string_view::npos) break;
    const std::string_view rest = text.substr(open);
    if (rest.starts_with("<!--")) {
      i = PastTerminator(text, open + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = PastTerminator(text, open + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = PastTerminator(text, open + 2, "?>");
    } else {
      return text.substr(start, open - start);  // the end tag
    }
  }
  return text.substr(start);
}

}  // namespace model_tool
