// The tree of a parsed XML file, read in one pass in place or copied from pugixml's tree.
#include "model_tool/formats/xmi/xml_tree.h"

#include <array>
#include <pugixml.hpp>

namespace model_tool {

XmlNode XmlNode::last_child() const {
  XmlNode child = first_child();
  if (!child) return child;
  const XmlRow* end = row_ + row_->size;
  while (child.row_ + child.row_->size < end) child.row_ += child.row_->size;
  return child;
}

XmlNode XmlNode::child(const char* name) const {
  for (XmlNode node : children(name)) return node;
  return XmlNode();
}

const char* XmlNode::child_value() const {
  for (XmlNode node : children())
    if (node.type() == XmlKind::Text) return node.value();
  return "";
}

namespace {

// Adds rows in document order and links each to its parent and previous sibling.
class RowBuilder {
 public:
  RowBuilder(std::vector<XmlRow>& rows, std::vector<std::uint32_t>& firstAttributes)
      : rows_(rows), firstAttributes_(firstAttributes) {
    rows_.clear();
    firstAttributes_.clear();
    Add(nullptr, 0, 0);  // the document
    open_.push_back({0, 0});
  }

  void OpenElement(const char* name, std::uint32_t firstAttribute, std::uint32_t count) {
    const std::uint32_t row = Add(name, firstAttribute, count);
    open_.push_back({row, 0});
  }
  void AddText(const char* text) {
    const std::uint32_t row = Add(nullptr, 0, 0);
    rows_[row].text = text;
  }
  void CloseElement() {
    const std::uint32_t row = open_.back().row;
    rows_[row].size = static_cast<std::uint32_t>(rows_.size()) - row;
    open_.pop_back();
  }
  // The depth of open elements, the document not counted.
  std::size_t Depth() const { return open_.size() - 1; }
  const char* OpenName() const { return rows_[open_.back().row].name; }
  void Finish() {
    rows_[0].size = static_cast<std::uint32_t>(rows_.size());
    open_.clear();
  }

 private:
  struct Open {
    std::uint32_t row;
    std::uint32_t lastChild;  // 0 while it has none
  };

  std::uint32_t Add(const char* name, std::uint32_t firstAttribute, std::uint32_t count) {
    const auto row = static_cast<std::uint32_t>(rows_.size());
    XmlRow& added = rows_.emplace_back();
    added.name = name;
    added.attributes = nullptr;
    added.attributeCount = count;
    added.size = 1;
    firstAttributes_.push_back(firstAttribute);
    if (!open_.empty()) {
      Open& parent = open_.back();
      added.parentBack = row - parent.row;
      added.previousBack = parent.lastChild ? row - parent.lastChild : 0;
      parent.lastChild = row;
    } else {
      added.parentBack = 0;
      added.previousBack = 0;
    }
    added.localNameAt = XmlRow::kUnknown;
    added.localNameLength = 0;
    added.marks = 0;
    return row;
  }

  std::vector<XmlRow>& rows_;
  std::vector<std::uint32_t>& firstAttributes_;
  std::vector<Open> open_;
};

// The classes of characters the one pass tells apart, as pugixml's parser has them.
enum : std::uint8_t {
  kSpace = 1,       // ' ', '\t', '\r', '\n'
  kNameStart = 2,   // letters, '_', ':', and every byte of a multibyte character
  kName = 4,        // the same, digits, '-' and '.'
  kTextStop = 8,    // what a text is read up to: '<', '&', '\r', NUL
  kValueStop = 16,  // what a value is read up to: quotes, '&', white space but ' ', NUL
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t k = 0;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') k |= kSpace;
    if (letter || c == '_' || c == ':' || c >= 0x80) k |= kNameStart | kName;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') k |= kName;
    if (c == '<' || c == '&' || c == '\r' || c == 0) k |= kTextStop;
    if (c == '"' || c == '\'' || c == '&' || c == '\t' || c == '\r' || c == '\n' || c == 0)
      k |= kValueStop;
    classes[static_cast<std::size_t>(c)] = k;
  }
  return classes;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

bool Is(char c, std::uint8_t kind) { return kClasses[static_cast<unsigned char>(c)] & kind; }

// The NULs after the text: it ends with one, and the reading may look this far ahead.
constexpr std::size_t kLookAhead = 8;

// Reads text of the plain shape into rows, in place: names, values and texts end with a NUL
// written over what followed them, and references are replaced by what they stand for. False for
// anything else, where it stops at once: the tree is then read again by pugixml.
class OnePass {
 public:
  OnePass(char* text, std::size_t size, std::vector<XmlRow>& rows,
          std::vector<XmlAttributeData>& attributes, std::vector<std::uint32_t>& firstAttributes)
      : s_(text), end_(text + size), rows_(rows, firstAttributes), attributes_(attributes) {
    attributes_.clear();
  }

  bool Read(const char*& documentElement) {
    if (Starts("<?xml") && Is(s_[5], kSpace)) {
      if (!SkipPast("?>")) return false;
    }
    if (!SkipSpaceAndComments()) return false;
    if (Starts("<!DOCTYPE") && (!SkipDoctype() || !SkipSpaceAndComments())) return false;
    if (*s_ != '<' || !Is(s_[1], kNameStart)) return false;
    documentElement = s_ + 1;
    ++s_;
    if (!StartTag()) return false;
    while (rows_.Depth() > 0) {
      if (!Content()) return false;
    }
    // Only the NULs after the text end it: one within it, after the root, is no end.
    if (!SkipSpaceAndComments() || s_ != end_) return false;
    rows_.Finish();
    return true;
  }

 private:
  bool Starts(const char* word) const {
    for (const char* at = s_; *word; ++word, ++at)
      if (*at != *word) return false;
    return true;
  }
  bool SkipPast(const char* end) {
    const char* found = std::strstr(s_, end);
    if (!found) return false;
    s_ = const_cast<char*>(found) + std::strlen(end);
    return true;
  }
  void SkipSpace() {
    // Indentation comes in runs of spaces, read eight at a time (the buffer's NULs after the
    // text leave room for that).
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020;
    for (;;) {
      std::uint64_t eight;
      std::memcpy(&eight, s_, 8);
      if (eight == kEightSpaces) {
        s_ += 8;
      } else if (Is(*s_, kSpace)) {
        ++s_;
      } else {
        return;
      }
    }
  }
  // White space and comments, between the top-level parts.
  bool SkipSpaceAndComments() {
    for (;;) {
      SkipSpace();
      if (!Starts("<!--")) return true;
      s_ += 4;
      if (!SkipPast("-->")) return false;
    }
  }

  // A document type without an internal subset (tools name a DTD they never ship), up to and
  // past its '>'; quoted texts may hold '>'. Anything more is left to pugixml.
  bool SkipDoctype() {
    s_ += 9;
    for (;;) {
      const char c = *s_;
      if (c == '>') {
        ++s_;
        return true;
      }
      if (c == '\0' || c == '<' || c == '[') return false;
      if (c == '"' || c == '\'') {
        const char* end = std::strchr(s_ + 1, c);
        if (!end) return false;
        s_ = const_cast<char*>(end);
      }
      ++s_;
    }
  }

  // After the '<' of a start tag: its name and attributes, up to and past its '>'.
  bool StartTag() {
    char* name = s_;
    while (Is(*s_, kName)) ++s_;
    char end = *s_;
    *s_++ = '\0';
    const auto first = static_cast<std::uint32_t>(attributes_.size());
    while (Is(end, kSpace)) {
      SkipSpace();
      if (!Is(*s_, kNameStart)) {
        end = *s_++;
        break;
      }
      if (!Attribute()) return false;
      end = *s_++;
    }
    const auto count = static_cast<std::uint32_t>(attributes_.size()) - first;
    rows_.OpenElement(name, first, count);
    if (end == '>') return true;
    if (end == '/' && *s_ == '>') {
      ++s_;
      rows_.CloseElement();
      return true;
    }
    return false;
  }

  // One attribute, from its name to past its closing quote.
  bool Attribute() {
    char* name = s_;
    while (Is(*s_, kName)) ++s_;
    char after = *s_;
    *s_++ = '\0';
    if (Is(after, kSpace)) {
      SkipSpace();
      after = *s_++;
    }
    if (after != '=') return false;
    SkipSpace();
    const char quote = *s_;
    if (quote != '"' && quote != '\'') return false;
    char* value = ++s_;
    if (!Value(quote)) return false;
    // After a value: white space, '/' or '>'.
    if (!Is(*s_, kSpace) && *s_ != '/' && *s_ != '>') return false;
    attributes_.push_back({name, value});
    return true;
  }

  // A value, from past its opening quote to past its closing one. White space but ' ' becomes
  // ' ' (a "\r\n" one ' '), and references what they stand for.
  bool Value(char quote) {
    char* out = s_;
    for (;;) {
      char* at = s_;
      while (!Is(*s_, kValueStop)) ++s_;
      Move(out, at);
      const char c = *s_;
      if (c == quote) {
        *out = '\0';
        ++s_;
        return true;
      }
      if (c == '\0') return false;
      if (c == '&') {
        if (!Reference(out)) return false;
      } else if (c == '\r') {
        *out++ = ' ';
        ++s_;
        if (*s_ == '\n') ++s_;
      } else if (c == '\t' || c == '\n') {
        *out++ = ' ';
        ++s_;
      } else {
        *out++ = c;  // the other quote
        ++s_;
      }
    }
  }

  // Copies what was read from at to s_ down to out, where a reference made the text shorter.
  void Move(char*& out, const char* at) {
    const auto length = static_cast<std::size_t>(s_ - at);
    if (out != at) std::memmove(out, at, length);
    out += length;
  }

  // A reference at s_ ('&'), written at out as what it stands for; false for anything but the
  // predefined entities and references to characters XML allows.
  bool Reference(char*& out) {
    const char* at = s_ + 1;
    struct Entity {
      const char* name;
      char stands;
    };
    static constexpr Entity kEntities[] = {
        {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    if (*at != '#') {
      for (const Entity& entity : kEntities) {
        const std::size_t length = std::strlen(entity.name);
        if (std::strncmp(at, entity.name, length) == 0) {
          *out++ = entity.stands;
          s_ = const_cast<char*>(at) + length;
          return true;
        }
      }
      return false;
    }
    ++at;
    const bool hex = *at == 'x';
    if (hex) ++at;
    std::uint32_t code = 0;
    int digits = 0;
    for (;; ++at, ++digits) {
      const char c = *at;
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
        digit = static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
      } else {
        break;
      }
      if (digits == 8) return false;
      code = code * (hex ? 16 : 10) + digit;
    }
    if (*at != ';' || digits == 0) return false;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    s_ = const_cast<char*>(at) + 1;
    if (code < 0x80) {
      *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *out++ = static_cast<char>(0xC0 | (code >> 6));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (code >> 12));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (code >> 18));
      *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
  }

  // What an open element holds next: a text, a comment, a child or its end tag.
  bool Content() {
    char* mark = s_;
    SkipSpace();
    if (*s_ != '<') {
      s_ = mark;
      if (!Text()) return false;
    }
    // At a '<', or at the NUL a text ended with, written over one.
    const bool overwritten = *s_ == '\0';
    if (!overwritten && *s_ != '<') return false;
    ++s_;
    if (*s_ == '/') {
      ++s_;
      return EndTag();
    }
    if (*s_ == '!') {
      if (!Starts("!--")) return false;
      s_ += 3;
      return SkipPast("-->");
    }
    if (!Is(*s_, kNameStart)) return false;
    return StartTag();
  }

  // A text up to the next '<', which the NUL that ends it is written over; line ends become
  // '\n' and references what they stand for.
  bool Text() {
    char* text = s_;
    char* out = s_;
    for (;;) {
      char* at = s_;
      while (!Is(*s_, kTextStop)) ++s_;
      Move(out, at);
      const char c = *s_;
      if (c == '<') {
        // The '<' is written over when the text ends right at it; the caller goes on past it.
        if (out == s_) {
          *s_ = '\0';
        } else {
          *out = '\0';
        }
        rows_.AddText(text);
        return true;
      }
      if (c == '\0') return false;
      if (c == '&') {
        if (!Reference(out)) return false;
      } else {  // '\r'
        *out++ = '\n';
        ++s_;
        if (*s_ == '\n') ++s_;
      }
    }
  }

  // After "</": the open element's name, white space, '>'.
  bool EndTag() {
    const char* name = rows_.OpenName();
    const char* at = s_;
    while (*name && *at == *name) {
      ++at;
      ++name;
    }
    if (*name || Is(*at, kName)) return false;
    s_ = const_cast<char*>(at);
    SkipSpace();
    if (*s_ != '>') return false;
    ++s_;
    rows_.CloseElement();
    return true;
  }

  char* s_;
  const char* end_;  // the text's end, where the NULs after it begin
  RowBuilder rows_;
  std::vector<XmlAttributeData>& attributes_;
};

}  // namespace

XmlTree::XmlTree() = default;
XmlTree::~XmlTree() = default;

XmlNode XmlTree::DocumentElement() const {
  for (XmlNode node : Document().children())
    if (node.type() == XmlKind::Element) return node;
  return XmlNode();
}

XmlLoadResult XmlTree::Load(std::string_view text) {
  if (ReadInOnePass(text)) return {true, 0, {}};
  return LoadWithPugixml(text);
}

bool XmlTree::ReadInOnePass(std::string_view text) {
  // NULs after the text end it, and let the reading look a few bytes ahead at any place.
  buffer_ = std::make_unique_for_overwrite<char[]>(text.size() + kLookAhead);
  std::memcpy(buffer_.get(), text.data(), text.size());
  std::memset(buffer_.get() + text.size(), 0, kLookAhead);
  if (ReadInOnePassAt(buffer_.get(), text.size())) return true;
  buffer_.reset();
  return false;
}

bool XmlTree::CanReadInPlace(const std::string& text) {
  // A short text may lie in the string object itself, and move with it.
  return text.size() >= 64 && text.capacity() >= text.size() + kLookAhead;
}

bool XmlTree::ReadInPlace(std::string& text) {
  const std::size_t size = text.size();
  text.append(kLookAhead, '\0');  // within its room: the bytes stay where they lie
  if (!ReadInOnePassAt(text.data(), size)) return false;
  buffer_.reset();
  ownText_ = std::move(text);
  return true;
}

bool XmlTree::ReadInOnePassAt(char* text, std::size_t size) {
  std::vector<std::uint32_t> firstAttributes;
  // Room for more rows and attributes than the tools' files hold for their size, so that the
  // arrays are not copied as they grow; room never used costs address space, not memory.
  rows_.reserve(size / 48);
  firstAttributes.reserve(size / 48);
  attributes_.reserve(size / 24);
  const char* documentElement = nullptr;
  if (!OnePass(text, size, rows_, attributes_, firstAttributes).Read(documentElement)) {
    rows_.clear();
    attributes_.clear();
    return false;
  }
  pugixml_.reset();
  ownText_ = std::string();
  documentElementOffset_ = documentElement - text;
  LinkAttributes(firstAttributes);
  return true;
}

XmlLoadResult XmlTree::LoadWithPugixml(std::string_view text) {
  buffer_.reset();
  ownText_ = std::string();
  pugixml_ = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result result =
      pugixml_->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    pugixml_.reset();
    rows_.clear();
    attributes_.clear();
    return {false, result.offset, result.description()};
  }
  CopyFromPugixml();
  return {true, 0, {}};
}

void XmlTree::CopyFromPugixml() {
  attributes_.clear();
  std::vector<std::uint32_t> firstAttributes;
  RowBuilder rows(rows_, firstAttributes);
  const pugi::xml_node root = pugixml_->document_element();
  documentElementOffset_ = root ? root.offset_debug() : 0;
  // Depth first, in document order: down to the first child, else on to the next sibling, else
  // up until a sibling follows.
  pugi::xml_node node = pugixml_->first_child();
  while (node) {
    bool descend = false;
    if (node.type() == pugi::node_element) {
      const auto first = static_cast<std::uint32_t>(attributes_.size());
      for (pugi::xml_attribute a : node.attributes()) attributes_.push_back({a.name(), a.value()});
      rows.OpenElement(node.name(), first, static_cast<std::uint32_t>(attributes_.size()) - first);
      descend = true;
    } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      rows.AddText(node.value());
    }
    if (descend && node.first_child()) {
      node = node.first_child();
      continue;
    }
    if (descend) rows.CloseElement();
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node && node.type() == pugi::node_element) rows.CloseElement();
    }
    if (node) node = node.next_sibling();
  }
  rows.Finish();
  LinkAttributes(firstAttributes);
}

void XmlTree::LinkAttributes(std::vector<std::uint32_t>& firstAttributes) {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].name) rows_[i].attributes = attributes_.data() + firstAttributes[i];
  firstAttributes.clear();
  firstAttributes.shrink_to_fit();
}

}  // namespace model_tool
