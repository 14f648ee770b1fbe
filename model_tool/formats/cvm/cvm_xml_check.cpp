/*
 * Walks a text once from front to back and stops at the first fault, which carries its byte
 * offset. Run hands '<' to Markup, '&' to Reference and other bytes to Character; those either
 * move pos_ on or set fault_, so the loops end. Markup also keeps depth_, the number of open
 * elements, from which Run tells text inside the root from text outside it. Element names are not
 * compared, since the text has already been through the parser.
 */
#include "model_tool/formats/cvm/cvm_xml_check.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "model_access/quote.h"

namespace model_tool {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  std::optional<XmlFault> Run() {
    // The byte order mark is not whitespace, so at depth 0 it would be reported as text outside
    // the root. Offsets still count its three bytes.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    while (pos_ < text_.size() && !fault_) {
      // Outside the root this skip would run over stray letters unseen, so there the bytes are
      // looked at one by one.
      if (depth_ > 0) SkipPlain();
      if (pos_ >= text_.size()) break;
      const char c = text_[pos_];
      if (c == '<') {
        Markup();
      } else if (c == '&') {
        Reference();
      } else if (depth_ == 0 && !IsSpace(c)) {
        Fail(pos_, "not well-formed XML: text outside the root element");
      } else {
        Character();
      }
    }
    return std::move(fault_);
  }

 private:
  void Fail(std::size_t offset, std::string message) {
    if (!fault_) fault_ = XmlFault{offset, std::move(message)};
  }

  // Moves past printable ASCII that is neither markup nor a reference: most of any file.
  void SkipPlain() {
    const char* const end = text_.data() + text_.size();
    const char* p = text_.data() + pos_;
    while (p < end && IsPlain(*p)) ++p;
    pos_ = static_cast<std::size_t>(p - text_.data());
  }

  static bool IsPlain(char c) { return kPlain[static_cast<unsigned char>(c)]; }

  // Quotes and '>' are left out because Markup has to stop at them; in element text they just pass
  // through Character. Bytes from 0x80 on stay false, so that UTF-8 sequences get decoded.
  static constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
    for (unsigned char c : {'<', '&', '"', '\'', '>'}) plain[c] = false;
    for (unsigned char c : {'\n', '\t', '\r'}) plain[c] = true;
    return plain;
  }();

  // One character at pos_: valid UTF-8 and allowed by XML.
  void Character() {
    const auto lead = static_cast<unsigned char>(text_[pos_]);
    if (lead >= 0x20 && lead < 0x80) {
      ++pos_;
      return;
    }
    if (lead < 0x80) {
      if (!IsXmlChar(lead)) {
        Fail(pos_, "not well-formed XML: the control character " +
                       model_access::Quote(text_.substr(pos_, 1)) + " is not allowed");
        return;
      }
      ++pos_;
      return;
    }
    int length = 0;
    std::uint32_t code = 0;
    // C0 and C1 could begin only overlong forms, and bytes above F4 only codes past 10FFFF, so
    // they keep length 0 and fail like a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    }
    bool valid = length > 0 && pos_ + length <= text_.size();
    // Each continuation byte adds six bits: E2 82 AC gives 2, then 82, then 20AC, all in hex.
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text_[pos_ + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // The least code that needs a given length: E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) ||
        code > 0x10FFFF) {
      Fail(pos_, "the file is not valid UTF-8 text (a .cvm file is UTF-8)");
      return;
    }
    if (!IsXmlChar(code)) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
      Fail(pos_, std::string("not well-formed XML: the character ") + name + " is not allowed");
      return;
    }
    pos_ += length;
  }

  // Checks the characters of [pos_, end) and moves past them.
  void Characters(std::size_t end) {
    while (pos_ < end && !fault_) Character();
  }

  // An entity or character reference at pos_ ('&').
  void Reference() {
    const std::size_t start = pos_;
    const std::size_t semicolon = text_.find(';', start);
    // Without a semicolon body stays empty and falls through to the last message, so semicolon is
    // not used as a position unless one was found.
    const std::string_view body = semicolon == std::string_view::npos
                                      ? std::string_view()
                                      : text_.substr(start + 1, semicolon - start - 1);
    if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos") {
      pos_ = semicolon + 1;
      return;
    }
    if (body.starts_with('#')) {
      const bool hex = body.size() > 1 && body[1] == 'x';
      const std::string_view digits = body.substr(hex ? 2 : 1);
      bool valid = !digits.empty();
      std::uint32_t code = 0;
      for (char d : digits) {
        if (!(hex ? IsHexDigit(d) : IsDigit(d))) valid = false;
        if (!valid) break;
        const std::uint32_t value = IsDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10;
        code = code * (hex ? 16 : 10) + value;
        // Stopping here keeps code from wrapping: the largest value multiplied is 10FFFF, and
        // sixteen times that fits in 32 bits.
        if (code > 0x10FFFF) valid = false;
      }
      if (valid && IsXmlChar(code)) {
        pos_ = semicolon + 1;
        return;
      }
      Fail(start, "not well-formed XML: " +
                      model_access::Quote(text_.substr(start, semicolon - start + 1)) +
                      " is no XML character");
      return;
    }
    // The next semicolon may lie far beyond a bare '&', so a body that is long or holds a space,
    // quote or markup character is not reported as an entity name.
    bool isName = !body.empty() && body.size() < 64;
    for (char c : body)
      if (IsSpace(c) || c == '&' || c == '<' || c == '"' || c == '\'') isName = false;
    if (isName) {
      Fail(start, "not well-formed XML: unknown entity " +
                      model_access::Quote(text_.substr(start, semicolon - start + 1)) +
                      " (only &amp; &lt; &gt; &quot; &apos; and character references exist)");
      return;
    }
    Fail(start,
         "not well-formed XML: '&' that begins no entity or character reference (write &amp;)");
  }

  void SkipPast(std::string_view terminator, std::size_t contentStart) {
    const std::size_t found = text_.find(terminator, contentStart);
    const std::size_t end = found == std::string_view::npos ? text_.size() : found;
    // The characters up to the terminator are still checked, but '<' and '&' among them mean
    // nothing. The terminator is ASCII, so no valid UTF-8 sequence reaches across it.
    pos_ = contentStart;
    Characters(end);
    if (!fault_) pos_ = end + (found == std::string_view::npos ? 0 : terminator.size());
  }

  // A tag, comment, CDATA section or processing instruction at pos_ ('<').
  void Markup() {
    const std::string_view rest = text_.substr(pos_);
    if (rest.starts_with("<!--")) return SkipPast("-->", pos_ + 4);
    if (rest.starts_with("<![CDATA[")) return SkipPast("]]>", pos_ + 9);
    if (rest.starts_with("<?")) return SkipPast("?>", pos_ + 2);
    const bool endTag = rest.starts_with("</");
    ++pos_;
    char quote = 0;
    while (pos_ < text_.size() && !fault_) {
      SkipPlain();
      if (pos_ >= text_.size()) break;
      const char c = text_[pos_];
      if (quote) {
        if (c == quote) {
          quote = 0;
        } else if (c == '<') {
          Fail(pos_, "not well-formed XML: '<' in an attribute value (write &lt;)");
          return;
        } else if (c == '&') {
          Reference();
          // Reference has already moved past the semicolon; going on to Character would step over
          // the next byte, perhaps the closing quote.
          continue;
        }
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        // A slash right before '>' marks an empty element, which opens nothing: for an element
        // holding one empty child, depth_ goes 1, 1, 0.
        if (endTag) {
          --depth_;
        } else if (text_[pos_ - 1] != '/') {
          ++depth_;
        }
        ++pos_;
        return;
      }
      Character();
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::optional<XmlFault> fault_;
};

}  // namespace

std::optional<XmlFault> FindXmlFault(std::string_view text) { return Checker(text).Run(); }

}  // namespace model_tool
