/*
 * Finds the name of a text's root element and its line and column without parsing the document.
 * SniffRootElement first turns the start of a wide text into UTF-8; SniffUtf8 then moves a Scanner
 * over whitespace, instructions, comments and a document type declaration to the first other '<'.
 * An empty name means that something else, or the end of the text, came first.
 */
#include "model_tool/formats/root_sniffer.h"

#include "model_tool/formats/xmi/xmi_encoding.h"

namespace model_tool {

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  bool StartsWith(std::string_view prefix) const { return text_.substr(pos_).starts_with(prefix); }
  char Peek() const { return text_[pos_]; }
  void Advance(std::size_t count) {
    for (std::size_t i = 0; i < count && !AtEnd(); ++i, ++pos_) {
      if (text_[pos_] == '\n') {
        ++line_;
        // Continuation bytes are not counted, so a column counts characters: C3 A9 moves it by
        // one.
        column_ = 1;
      } else if ((static_cast<unsigned char>(text_[pos_]) & 0xC0) != 0x80) {
        ++column_;
      }
    }
  }
  // Moves past the next occurrence of terminator; false when there is none.
  bool SkipPast(std::string_view terminator) {
    const std::size_t found = text_.find(terminator, pos_);
    if (found == std::string_view::npos) {
      Advance(text_.size() - pos_);
      return false;
    }
    Advance(found + terminator.size() - pos_);
    return true;
  }
  // A document type declaration may hold an internal subset in brackets.
  bool SkipDoctype() {
    // A '>' inside the brackets closes an inner declaration, so it ends the whole only at depth 0.
    int depth = 0;
    while (!AtEnd()) {
      const char c = Peek();
      Advance(1);
      if (c == '[') ++depth;
      if (c == ']') --depth;
      if (c == '>' && depth <= 0) return true;
    }
    return false;
  }
  int Line() const { return line_; }
  int Column() const { return column_; }
  std::size_t Pos() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsName(char c) { return IsSpace(c) || c == '>' || c == '/'; }

// A UTF-16 or UTF-32 text is sniffed in UTF-8; its start is enough to hold the root's name.
constexpr std::size_t kWideSniffBytes = std::size_t{4} << 20;

bool IsWide(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
  // The length is given because the literal begins with a zero byte; without it the prefix would
  // be empty and match every text.
  if (text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return true;
  return text.size() >= 2 &&
         ((text[0] == '<' && text[1] == '\0') || (text[0] == '\0' && text[1] == '<'));
}

RootName SniffUtf8(std::string_view text) {
  Scanner scan(text);
  if (scan.StartsWith("\xEF\xBB\xBF")) scan.Advance(3);
  while (!scan.AtEnd()) {
    if (IsSpace(scan.Peek())) {
      scan.Advance(1);
    } else if (scan.StartsWith("<?")) {
      if (!scan.SkipPast("?>")) break;
    } else if (scan.StartsWith("<!--")) {
      if (!scan.SkipPast("-->")) break;
    } else if (scan.StartsWith("<!")) {
      // Tested after the comment opener, which begins with the same two characters.
      if (!scan.SkipDoctype()) break;
    } else if (scan.Peek() == '<') {
      // The place is that of the name, one column after '<'.
      RootName root{"", scan.Line(), scan.Column() + 1};
      std::size_t end = scan.Pos() + 1;
      while (end < text.size() && !EndsName(text[end])) ++end;
      root.name = std::string(text.substr(scan.Pos() + 1, end - scan.Pos() - 1));
      return root;
    } else {
      break;
    }
  }
  return RootName{"", scan.Line(), scan.Column()};
}

}  // namespace

RootName SniffRootElement(std::string_view text) {
  if (!IsWide(text)) return SniffUtf8(text);
  // The limit is a multiple of four, so the cut splits no 2-byte or 4-byte unit.
  const std::string_view head = text.substr(0, kWideSniffBytes);
  return SniffUtf8(DecodeXmlBytes(head).Text(head));
}

}  // namespace model_tool
