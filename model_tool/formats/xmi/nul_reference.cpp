#include "model_tool/formats/xmi/nul_reference.h"

#include <cstdint>

namespace model_tool {

namespace {

// The length of the reference at offset ("&#") when the parser decodes it to 0, else 0. Follows
// the parser: a lower-case 'x' for hexadecimal, at least one digit, the value in 32 bits.
std::size_t NulReferenceLength(std::string_view text, std::size_t offset) {
  std::size_t p = offset + 2;
  const bool hex = p < text.size() && text[p] == 'x';
  if (hex) ++p;
  const std::size_t digits = p;
  std::uint32_t value = 0;
  for (; p < text.size() && text[p] != ';'; ++p) {
    const char c = text[p];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<std::uint32_t>(c - '0');
    else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
      digit = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
    else
      return 0;
    value = value * (hex ? 16u : 10u) + digit;
  }
  if (p == text.size() || p == digits || value != 0) return 0;
  return p + 1 - offset;
}

// Tells whether an offset lies in a comment, a CDATA section or a processing instruction, where
// the parser decodes no reference. Asked for offsets in increasing order, it reads the text once.
class RawSections {
 public:
  explicit RawSections(std::string_view text) : text_(text) {}

  bool Contain(std::size_t offset) {
    for (;;) {
      if (offset < end_) return offset >= start_;
      const std::size_t open = text_.find('<', next_);
      if (open == std::string_view::npos || open > offset) return false;
      const std::string_view rest = text_.substr(open);
      std::string_view close;
      std::size_t opening = 0;
      if (rest.starts_with("<!--")) {
        close = "-->";
        opening = 4;
      } else if (rest.starts_with("<![CDATA[")) {
        close = "]]>";
        opening = 9;
      } else if (rest.starts_with("<?")) {
        close = "?>";
        opening = 2;
      } else {
        next_ = open + 1;  // a tag: references in its attribute values are decoded
        continue;
      }
      const std::size_t found = text_.find(close, open + opening);
      start_ = open;
      end_ = found == std::string_view::npos ? text_.size() : found + close.size();
      next_ = end_;
    }
  }

 private:
  std::string_view text_;
  std::size_t start_ = 0;  // the last section found: [start_, end_)
  std::size_t end_ = 0;
  std::size_t next_ = 0;  // where to look for the next '<'
};

}  // namespace

std::optional<NulReference> FindNulReference(std::string_view text) {
  RawSections raw(text);
  for (std::size_t at = text.find("&#"); at != std::string_view::npos;
       at = text.find("&#", at + 2)) {
    const std::size_t length = NulReferenceLength(text, at);
    if (length == 0 || raw.Contain(at)) continue;
    const std::string_view reference = text.substr(at, length);
    bool zero = true;
    for (const char c : reference.substr(2, length - 3))
      if (c != '0' && c != 'x') zero = false;
    return NulReference{at, reference, zero};
  }
  return std::nullopt;
}

}  // namespace model_tool
