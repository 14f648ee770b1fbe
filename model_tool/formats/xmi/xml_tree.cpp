// The tree of a parsed XML file, read in one pass in place or copied from pugixml's tree.
#include "model_tool/formats/xmi/xml_tree.h"

#include <algorithm>
#include <array>
#include <pugixml.hpp>
#include <thread>

#include "model_tool/formats/in_parallel.h"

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

// What a part of a text read apart from the rest leaves to be linked once the parts before it are
// read: its rows at its top, whose parent opened before it, and its end tags that close such
// elements, in the order they come.
struct PartEvent {
  std::uint32_t row;    // the top row; for an end tag, the rows the part had before it
  const char* closing;  // an end tag's name, not ended by a NUL; nullptr for a top row
  std::uint32_t closingLength;
};

// Adds rows in document order and links each to its parent and previous sibling. For a part of a
// text, the rows at its top and the end tags of elements opened before it are kept as events.
class RowBuilder {
 public:
  struct Open {
    std::uint32_t row;
    std::uint32_t lastChild;  // 0 while it has none
  };

  RowBuilder(XmlRows& rows, std::vector<std::uint32_t>& firstAttributes,
             std::vector<PartEvent>* events = nullptr)
      : rows_(rows), firstAttributes_(firstAttributes), events_(events) {
    rows_.clear();
    firstAttributes_.clear();
    if (events_) return;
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
  // In a part: an end tag of an element opened before it.
  void CloseEarlier(const char* name, std::size_t length) {
    events_->push_back(
        {static_cast<std::uint32_t>(rows_.size()), name, static_cast<std::uint32_t>(length)});
  }
  bool InPart() const { return events_ != nullptr; }
  // The depth of open elements, the document not counted; in a part, those opened in it.
  std::size_t Depth() const { return open_.size() - (events_ ? 0 : 1); }
  const char* OpenName() const { return rows_[open_.back().row].name; }
  // The elements still open, outermost first.
  const std::vector<Open>& OpenRows() const { return open_; }
  void Finish() {
    rows_[0].size = static_cast<std::uint32_t>(rows_.size());
    open_.clear();
  }

 private:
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
      // A part's top row: linked once the parts before it are read.
      added.parentBack = 0;
      added.previousBack = 0;
      if (events_) events_->push_back({row, nullptr, 0});
    }
    added.localNameAt = XmlRow::kUnknown;
    added.localNameLength = 0;
    added.marks = 0;
    return row;
  }

  XmlRows& rows_;
  std::vector<std::uint32_t>& firstAttributes_;
  std::vector<PartEvent>* events_;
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

// From this size on, a text is read in parts side by side: each a thread's, from a start or end
// tag at a line's start to the next part's.
constexpr std::size_t kReadInPartsFrom = std::size_t{16} << 20;
constexpr std::size_t kParts = 8;

// Reads text of the plain shape into rows, in place: names, values and texts end with a NUL
// written over what followed them, and references are replaced by what they stand for. False for
// anything else, where it stops at once: the tree is then read again by pugixml.
class OnePass {
 public:
  // The whole text of size bytes, or with partEnd its first part, up to the NUL written over the
  // '<' that begins the next part.
  OnePass(char* text, std::size_t size, XmlRows& rows, XmlAttributeRows& attributes,
          std::vector<std::uint32_t>& firstAttributes, char* partEnd = nullptr)
      : s_(text),
        end_(text + size),
        partEnd_(partEnd),
        limit_(partEnd ? partEnd : text + size + kLookAhead),
        rows_(rows, firstAttributes),
        attributes_(attributes) {
    attributes_.clear();
  }
  // A later part: from just past its first '<' up to partEnd, the NUL written over the next
  // part's '<' or the text's end.
  OnePass(char* afterLessThan, char* partEnd, bool last, XmlRows& rows,
          XmlAttributeRows& attributes, std::vector<std::uint32_t>& firstAttributes,
          std::vector<PartEvent>& events)
      : s_(afterLessThan),
        end_(partEnd),
        partEnd_(partEnd),
        limit_(last ? partEnd + kLookAhead : partEnd),
        rows_(rows, firstAttributes, &events),
        attributes_(attributes) {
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
    if (partEnd_) return ContentUpToPartEnd();
    while (rows_.Depth() > 0) {
      if (!Content()) return false;
    }
    // Only the NULs after the text end it: one within it, after the root, is no end.
    if (!SkipSpaceAndComments() || s_ != end_) return false;
    rows_.Finish();
    return true;
  }

  // A later part: its first tag, then what follows up to its end.
  bool ReadPart() { return Tag() && ContentUpToPartEnd(); }

  const RowBuilder& Rows() const { return rows_; }

 private:
  bool Starts(const char* word) const {
    for (const char* at = s_; *word; ++word, ++at)
      if (*at != *word) return false;
    return true;
  }
  // Past the next end ("-->", "?>"), or false at the NUL that ends what this pass reads. Byte by
  // byte rather than by strstr, which a sanitizer's check makes read on to the buffer's end.
  bool SkipPast(const char* end) {
    const std::size_t length = std::strlen(end);
    for (char* at = s_; *at; ++at) {
      if (*at != *end || std::strncmp(at, end, length) != 0) continue;
      s_ = at + length;
      return true;
    }
    return false;
  }
  void SkipSpace() {
    // Indentation comes in runs of spaces, read eight at a time (the buffer's NULs after the
    // text leave room for that), never past what this pass may read.
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020;
    for (;;) {
      std::uint64_t eight = 0;
      if (limit_ - s_ >= 8) std::memcpy(&eight, s_, 8);
      if (eight == kEightSpaces) {
        s_ += 8;
      } else if (Is(*s_, kSpace)) {
        ++s_;
      } else {
        return;
      }
    }
  }
  // Content up to the part's end. In the first part, the root stays open: a part after it
  // begins with a tag, which nothing after the root may be.
  bool ContentUpToPartEnd() {
    for (;;) {
      if (!rows_.InPart() && rows_.Depth() == 0) return false;
      char* mark = s_;
      SkipSpace();
      if (s_ == partEnd_) return true;
      s_ = mark;
      if (!Content()) return false;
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
      if (!Attribute(name)) return false;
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

  // One attribute of the element named element, from its name to past its closing quote.
  bool Attribute(const char* element) {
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
    // A start tag lies in the text after its element's name, and the text is less than 4 GiB.
    attributes_.push_back(
        {static_cast<std::uint32_t>(name - element), static_cast<std::uint32_t>(value - element)});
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
    // At a '<', or at the NUL a text ended with, written over one; never at a part's end.
    const bool overwritten = *s_ == '\0';
    if (!overwritten && *s_ != '<') return false;
    if (s_ == partEnd_) return false;
    ++s_;
    return Tag();
  }

  // Past a '<': an end tag, a comment or a start tag.
  bool Tag() {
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

  // After "</": the open element's name, white space, '>'. In a part, with none open, the name
  // of one opened before it, told when the parts are linked.
  bool EndTag() {
    if (rows_.InPart() && rows_.Depth() == 0) {
      const char* closing = s_;
      while (Is(*s_, kName)) ++s_;
      const auto length = static_cast<std::size_t>(s_ - closing);
      SkipSpace();
      if (length == 0 || *s_ != '>') return false;
      ++s_;
      rows_.CloseEarlier(closing, length);
      return true;
    }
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
  const char* end_;      // the text's end, where the NULs after it begin; or the part's end
  const char* partEnd_;  // a part's end, a NUL written over a '<'; nullptr for the whole text
  const char* limit_;    // how far the pass may read ahead
  RowBuilder rows_;
  XmlAttributeRows& attributes_;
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
  const OnePassRead read = ReadInOnePassAt(buffer_.get(), text.size(), true);
  if (read == OnePassRead::Read) return true;
  // The parts may have been cut where a whole pass reads on (in a comment): once more, whole.
  if (read == OnePassRead::PartsFailed) {
    std::memcpy(buffer_.get(), text.data(), text.size());
    if (ReadInOnePassAt(buffer_.get(), text.size(), false) == OnePassRead::Read) return true;
  }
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
  if (ReadInOnePassAt(text.data(), size, true) != OnePassRead::Read) return false;
  buffer_.reset();
  ownText_ = std::move(text);
  return true;
}

namespace {

// Where a part may begin near at: a '<' that starts a start or an end tag, with only white space
// back to the '>' before it, so that no text is cut. nullptr when there is none before limit.
char* PartStartNear(char* at, const char* limit) {
  for (char* c = at; c + 2 < limit; ++c) {
    c = static_cast<char*>(std::memchr(c, '<', static_cast<std::size_t>(limit - 2 - c)));
    if (!c) return nullptr;
    if (!Is(c[1], kNameStart) && c[1] != '/') continue;
    const char* back = c - 1;
    while (back > at && Is(*back, kSpace)) --back;
    if (back < c - 1 && *back == '>') return c;
  }
  return nullptr;
}

// One part's rows and attributes, and what it leaves to be linked.
struct Part {
  char* begin = nullptr;  // its first '<', written over with the NUL that ends the part before
  XmlRows rows;
  XmlAttributeRows attributes;
  std::vector<std::uint32_t> firstAttributes;
  std::vector<PartEvent> events;
  std::vector<RowBuilder::Open> open;  // its elements still open at its end
  bool read = false;
};

bool SameName(const char* name, const PartEvent& closing) {
  return std::strncmp(name, closing.closing, closing.closingLength) == 0 &&
         name[closing.closingLength] == '\0';
}

// Links the parts' rows into one tree, as one pass over the whole text would have: each part's
// top rows under the element open where it begins, its end tags closing those. False when the
// parts do not make one well-formed tree.
bool LinkParts(std::vector<Part>& parts, XmlRows& rows, XmlAttributeRows& attributes) {
  std::size_t rowCount = 0;
  std::size_t attributeCount = 0;
  std::vector<std::size_t> rowsBefore(parts.size());
  std::vector<std::size_t> attributesBefore(parts.size());
  for (std::size_t p = 0; p < parts.size(); ++p) {
    rowsBefore[p] = rowCount;
    attributesBefore[p] = attributeCount;
    rowCount += parts[p].rows.size();
    attributeCount += parts[p].attributes.size();
  }
  if (rowCount >= UINT32_MAX || attributeCount >= UINT32_MAX) return false;
  // The rows open where the next part begins, in the whole tree's numbers.
  std::vector<RowBuilder::Open> open = parts[0].open;
  for (std::size_t p = 1; p < parts.size(); ++p) {
    Part& part = parts[p];
    const auto offset = static_cast<std::uint32_t>(rowsBefore[p]);
    for (const PartEvent& event : part.events) {
      // The document stays open below the root: nothing may close it or stand beside the root.
      if (open.size() < 2) return false;
      RowBuilder::Open& parent = open.back();
      const std::uint32_t row = offset + event.row;
      if (event.closing) {
        const auto ownerPart = static_cast<std::size_t>(
            std::upper_bound(rowsBefore.begin(), rowsBefore.end(), parent.row) -
            rowsBefore.begin() - 1);
        XmlRow& closed = parts[ownerPart].rows[parent.row - rowsBefore[ownerPart]];
        if (!SameName(closed.name, event)) return false;
        closed.size = row - parent.row;
        open.pop_back();
        continue;
      }
      XmlRow& top = part.rows[event.row];
      top.parentBack = row - parent.row;
      top.previousBack = parent.lastChild ? row - parent.lastChild : 0;
      parent.lastChild = row;
    }
    for (const RowBuilder::Open& o : part.open)
      open.push_back({offset + o.row, o.lastChild ? offset + o.lastChild : 0});
  }
  // Only the document is left open: the root ended in the last part, and nothing came after it.
  if (open.size() != 1) return false;
  parts[0].rows[0].size = static_cast<std::uint32_t>(rowCount);
  rows.resize(rowCount);
  attributes.resize(attributeCount);
  InParallel(parts.size(), [&](std::size_t p) {
    Part& part = parts[p];
    std::copy(part.attributes.begin(), part.attributes.end(),
              attributes.begin() + static_cast<std::ptrdiff_t>(attributesBefore[p]));
    const XmlAttributeData* partAttributes = attributes.data() + attributesBefore[p];
    XmlRow* out = rows.data() + rowsBefore[p];
    for (std::size_t r = 0; r < part.rows.size(); ++r) {
      out[r] = part.rows[r];
      if (out[r].name) out[r].attributes = partAttributes + part.firstAttributes[r];
    }
    // Given back by the threads, side by side.
    parts[p] = Part();
  });
  return true;
}

// The parts' beginnings, each a '<' that the part before it ends at, the first the text's; one
// for a text read whole. On one core the parts would cost their copying and gain nothing.
std::vector<Part> PartsOf(char* text, std::size_t size) {
  const std::size_t count =
      size < kReadInPartsFrom ? 1
                              : std::min<std::size_t>(kParts, std::thread::hardware_concurrency());
  std::vector<Part> parts(1);
  parts[0].begin = text;
  for (std::size_t p = 1; p < count; ++p) {
    char* near = PartStartNear(text + size * p / count, text + size);
    if (!near || near <= parts.back().begin) break;
    if (p + 1 < count && near >= text + size * (p + 1) / count) continue;
    parts.emplace_back().begin = near;
  }
  return parts;
}

// Reads text in the given parts side by side and links them into rows and attributes.
bool ReadInParts(char* text, std::size_t size, std::vector<Part>& parts, XmlRows& rows,
                 XmlAttributeRows& attributes, const char*& documentElement) {
  // Each part ends at a NUL over the next one's '<': no pass reads into another's bytes.
  for (std::size_t p = 1; p < parts.size(); ++p) *parts[p].begin = '\0';
  InParallel(parts.size(), [&](std::size_t p) {
    Part& part = parts[p];
    const bool last = p + 1 == parts.size();
    char* end = last ? text + size : parts[p + 1].begin;
    // Room as the whole text's, for this part's share of it.
    const auto bytes = static_cast<std::size_t>(end - part.begin);
    part.rows.reserve(bytes / 48);
    part.firstAttributes.reserve(bytes / 48);
    part.attributes.reserve(bytes / 24);
    if (p == 0) {
      OnePass pass(text, size, part.rows, part.attributes, part.firstAttributes, end);
      part.read = pass.Read(documentElement);
      part.open = pass.Rows().OpenRows();
    } else {
      OnePass pass(part.begin + 1, end, last, part.rows, part.attributes, part.firstAttributes,
                   part.events);
      part.read = pass.ReadPart();
      part.open = pass.Rows().OpenRows();
    }
  });
  for (std::size_t p = 1; p < parts.size(); ++p) *parts[p].begin = '<';
  for (const Part& part : parts)
    if (!part.read) return false;
  if (!LinkParts(parts, rows, attributes)) {
    rows.clear();
    attributes.clear();
    return false;
  }
  return true;
}

}  // namespace

XmlTree::OnePassRead XmlTree::ReadInOnePassAt(char* text, std::size_t size, bool inParts) {
  const char* documentElement = nullptr;
  partsRead_ = 1;
  std::vector<Part> parts;
  if (inParts) parts = PartsOf(text, size);
  if (parts.size() > 1) {
    if (!ReadInParts(text, size, parts, rows_, attributes_, documentElement))
      return OnePassRead::PartsFailed;
    partsRead_ = parts.size();
  } else {
    std::vector<std::uint32_t> firstAttributes;
    // Room for more rows and attributes than the tools' files hold for their size, so that the
    // arrays are not copied as they grow; room never used costs address space, not memory.
    rows_.reserve(size / 48);
    firstAttributes.reserve(size / 48);
    attributes_.reserve(size / 24);
    if (!OnePass(text, size, rows_, attributes_, firstAttributes).Read(documentElement)) {
      rows_.clear();
      attributes_.clear();
      return OnePassRead::Refused;
    }
    LinkAttributes(firstAttributes);
  }
  pugixml_.reset();
  ownText_ = std::string();
  documentElementOffset_ = documentElement - text;
  return OnePassRead::Read;
}

XmlLoadResult XmlTree::LoadWithPugixml(std::string_view text) {
  partsRead_ = 1;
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
  if (!CopyFromPugixml()) {
    pugixml_.reset();
    rows_.clear();
    attributes_.clear();
    return {false, 0, "the parser kept a text of an element apart from its name"};
  }
  return {true, 0, {}};
}

namespace {

// Keeps an attribute of the element named element as how far past that name its name and value
// begin: pugixml reads its copy of the text in place, so they lie after the name in that copy. An
// empty value may be pugixml's own empty text, and the end of the attribute's name stands for it.
// False, leaving attributes as they were, when the two do not lie so.
bool KeepAttribute(XmlAttributeRows& attributes, const char* element, const char* name,
                   const char* value) {
  if (*value == '\0') value = name + std::strlen(name);
  const auto past = [&](const char* text) {
    return reinterpret_cast<std::uintptr_t>(text) - reinterpret_cast<std::uintptr_t>(element);
  };
  if (past(name) > UINT32_MAX || past(value) > UINT32_MAX) return false;
  attributes.push_back(
      {static_cast<std::uint32_t>(past(name)), static_cast<std::uint32_t>(past(value))});
  return true;
}

}  // namespace

bool XmlTree::CopyFromPugixml() {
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
      for (pugi::xml_attribute a : node.attributes())
        if (!KeepAttribute(attributes_, node.name(), a.name(), a.value())) return false;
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
  return true;
}

void XmlTree::LinkAttributes(std::vector<std::uint32_t>& firstAttributes) {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].name) rows_[i].attributes = attributes_.data() + firstAttributes[i];
  firstAttributes.clear();
  firstAttributes.shrink_to_fit();
}

}  // namespace model_tool
