// One pass over a .cvm text: a scanner of the plain shape of XML that the format's files take,
// driven by a stack of the open tags, that tells the graph builder what it finds. Any doubt means
// "decline": the reader with the document tree is always there to read the file instead.
#include "model_tool/formats/cvm/cvm_one_pass_reader.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model_tool/formats/cvm/cvm_graph_builder.h"
#include "model_tool/formats/cvm/cvm_syntax.h"
#include "model_tool/formats/cvm/cvm_xml_check.h"

namespace model_tool {

namespace {

using cvm::ElementAttributes;
using cvm::ElementFault;
using cvm::kActionSlot;
using cvm::kListTags;
using cvm::kNoOwner;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Printable ASCII that needs no second look in a value or a text: all but '<', '&' and quotes.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[c] = true;
  plain[0x7F] = true;
  for (unsigned char c : {'<', '&', '"', '\''}) plain[c] = false;
  return plain;
}();

// Moves p past one UTF-8 encoded character that XML allows, beginning with a byte >= 0x80.
bool SkipMultibyte(const char*& p, const char* end) {
  const auto lead = static_cast<unsigned char>(*p);
  int length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return false;
  }
  if (end - p < length) return false;
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(p[k]);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3Fu);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || !IsXmlChar(code))
    return false;
  p += length;
  return true;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Reads the entity or character reference at p ('&'): moves p past its ';' and gives the
// character it stands for; false for anything else.
bool ReadReference(const char*& p, const char* end, std::uint32_t& code) {
  const char* q = p + 1;
  const char* const limit = end - q > 12 ? q + 12 : end;  // no reference of ours is longer
  const char* semicolon = q;
  while (semicolon < limit && *semicolon != ';') ++semicolon;
  if (semicolon == limit) return false;
  const std::string_view body(q, static_cast<std::size_t>(semicolon - q));
  if (body == "amp") {
    code = '&';
  } else if (body == "lt") {
    code = '<';
  } else if (body == "gt") {
    code = '>';
  } else if (body == "quot") {
    code = '"';
  } else if (body == "apos") {
    code = '\'';
  } else if (body.size() >= 2 && body[0] == '#') {
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    code = 0;
    for (char d : digits) {
      std::uint32_t value = 0;
      if (IsDigit(d)) {
        value = static_cast<std::uint32_t>(d - '0');
      } else if (hex && ((d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F'))) {
        value = static_cast<std::uint32_t>((d | 0x20) - 'a' + 10);
      } else {
        return false;
      }
      code = code * (hex ? 16 : 10) + value;
      if (code > 0x10FFFF) return false;
    }
    if (!IsXmlChar(code)) return false;
  } else {
    return false;
  }
  p = semicolon + 1;
  return true;
}

// An attribute as written: its raw value, and whether it holds anything that reading changes
// (references, or tabs and line ends, which become blanks).
struct RawAttribute {
  std::string_view name;
  std::string_view raw;
  bool plain = true;
};

enum class FrameKind : std::uint8_t { Cvm, Element, List, Action };

// An open tag.
struct Frame {
  FrameKind kind = FrameKind::Cvm;
  ListKind list = ListKind::OwnedElements;  // List: which list
  std::uint16_t seen = 0;                   // Element: the child slots written so far, as bits
  ElementIndex element = kNoOwner;          // Element: the element; List and Action: the owner
  std::uint32_t items = 0;                  // Cvm, List and Action: the items so far
  // Element: where its lists begin among the pending lists; List: its place there.
  std::uint32_t pending = 0;
};

class OnePassReader {
 public:
  OnePassReader(std::string_view text, const std::string& fileName)
      : p_(text.data()), end_(text.data() + text.size()), builder_(fileName) {}
  OnePassReader(const TextPieces& pieces, const std::string& fileName, std::size_t windowBytes)
      : pieces_(&pieces), window_(windowBytes, '\0'), ahead_(windowBytes / 4), builder_(fileName) {
    p_ = end_ = window_.data();
  }

  std::optional<ModelGraph> Read() {
    if (!Refill() || !Prolog() || !Body() || !Epilogue()) return std::nullopt;
    // A repeated id is a fault to explain; references are resolved against unique ids only.
    if (builder_.Finish() || builder_.ResolveRefs()) return std::nullopt;
    return builder_.Take();
  }

 private:
  // --- The window -------------------------------------------------------------------------
  // Read through a window, the text ahead of p_ is topped up between tags, where nothing points
  // into the window: it then holds at least a quarter of the window ahead, or the rest of the
  // text. Whatever is longer than that runs into the end of the window and is declined.
  bool Refill() {
    if (!pieces_ || atEnd_ || static_cast<std::size_t>(end_ - p_) >= ahead_) return true;
    const auto kept = static_cast<std::size_t>(end_ - p_);
    std::memmove(window_.data(), p_, kept);
    std::size_t filled = kept;
    while (filled < window_.size() && !atEnd_) {
      const std::optional<std::size_t> got =
          (*pieces_)(window_.data() + filled, window_.size() - filled);
      if (!got || *got > window_.size() - filled) return false;
      if (*got == 0) atEnd_ = true;
      filled += *got;
    }
    p_ = window_.data();
    end_ = p_ + filled;
    return true;
  }

  // The text after the document element holds only layout; read through a window, all of it is
  // brought in, a window at a time.
  bool SkipLayoutToTheEnd() {
    for (;;) {
      if (!SkipLayout()) return false;
      if (!pieces_ || atEnd_ || p_ != end_) return true;
      if (!Refill()) return false;
    }
  }

  // --- The scanner ------------------------------------------------------------------------
  bool At(std::string_view what) const {
    return static_cast<std::size_t>(end_ - p_) >= what.size() &&
           cvm::SameName(std::string_view(p_, what.size()), what);
  }

  void SkipSpaces() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
  }

  // Line ends and indentation between tags, which come in runs of blanks: eight at a time where
  // they can.
  void SkipIndentation() {
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
    for (;;) {
      std::uint64_t word = 0;
      while (end_ - p_ >= 8 && (std::memcpy(&word, p_, 8), word == kEightBlanks)) p_ += 8;
      if (p_ == end_ || !IsSpace(*p_)) return;
      ++p_;
    }
  }

  // Checks the characters of [p_, stop) and moves to stop.
  bool Characters(const char* stop) {
    while (p_ < stop) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c >= 0x80) {
        if (!SkipMultibyte(p_, stop)) return false;
      } else if (c < 0x20 && !IsSpace(static_cast<char>(c))) {
        return false;
      } else {
        ++p_;
      }
    }
    return true;
  }

  // White space and comments, where only layout may stand.
  bool SkipLayout() {
    for (;;) {
      SkipIndentation();
      if (!At("<!--")) return true;
      const std::string_view rest(p_ + 4, static_cast<std::size_t>(end_ - p_ - 4));
      const std::size_t close = rest.find("-->");
      if (close == std::string_view::npos) return false;
      p_ += 4;
      if (!Characters(p_ + close)) return false;
      p_ += 3;
    }
  }

  // The XML declaration, if any: its version 1.0, then optionally encoding UTF-8 and standalone,
  // in that order, each after white space.
  bool Declaration() {
    if (!At("<?xml")) return true;
    p_ += 5;
    constexpr std::array<std::string_view, 3> kNames = {"version", "encoding", "standalone"};
    for (std::size_t next = 0;;) {
      const char* const before = p_;
      SkipSpaces();
      if (At("?>")) {
        p_ += 2;
        return next > 0;
      }
      if (p_ == before) return false;
      const char* const nameStart = p_;
      while (p_ < end_ && IsLetter(*p_)) ++p_;
      const std::string_view name(nameStart, static_cast<std::size_t>(p_ - nameStart));
      std::size_t which = next;
      while (which < kNames.size() && kNames[which] != name) ++which;
      if (which == kNames.size() || (next == 0 && which != 0)) return false;
      SkipSpaces();
      if (p_ >= end_ || *p_ != '=') return false;
      ++p_;
      SkipSpaces();
      if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return false;
      const char quote = *p_++;
      const char* const valueStart = p_;
      while (p_ < end_ && (IsLetter(*p_) || IsDigit(*p_) || *p_ == '.' || *p_ == '-' || *p_ == '_'))
        ++p_;
      const std::string_view value(valueStart, static_cast<std::size_t>(p_ - valueStart));
      if (p_ >= end_ || *p_ != quote) return false;
      ++p_;
      const bool valid = which == 0   ? value == "1.0"
                         : which == 1 ? cvm::EqualsIgnoringAsciiCase(value, "UTF-8")
                                      : value == "yes" || value == "no";
      if (!valid) return false;
      next = which + 1;
    }
  }

  // An attribute value at p_ (its opening quote).
  bool AttributeValue(RawAttribute& attribute) {
    if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return false;
    const char quote = *p_++;
    const char* const start = p_;
    for (;;) {
      while (p_ < end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
      if (p_ >= end_) return false;
      const char c = *p_;
      if (c == quote) break;
      if (c == '"' || c == '\'') {
        ++p_;
      } else if (c == '&') {
        std::uint32_t code = 0;
        if (!ReadReference(p_, end_, code)) return false;
        attribute.plain = false;
      } else if (c == '\t' || c == '\n' || c == '\r') {
        attribute.plain = false;
        ++p_;
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        if (!SkipMultibyte(p_, end_)) return false;
      } else {
        return false;  // '<' or a control character
      }
    }
    attribute.raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    return true;
  }

  // A start tag at p_ ('<'): its name, its attributes in attributes_ and whether it is empty.
  bool StartTag(std::string_view& name, bool& empty) {
    ++p_;
    const char* const nameStart = p_;
    while (p_ < end_ && IsLetter(*p_)) ++p_;
    name = std::string_view(nameStart, static_cast<std::size_t>(p_ - nameStart));
    if (name.empty()) return false;
    attributeCount_ = 0;
    for (;;) {
      const char* const before = p_;
      SkipSpaces();
      if (p_ >= end_) return false;
      if (*p_ == '>') {
        ++p_;
        empty = false;
        return true;
      }
      if (*p_ == '/') {
        if (end_ - p_ < 2 || p_[1] != '>') return false;
        p_ += 2;
        empty = true;
        return true;
      }
      if (p_ == before || attributeCount_ == attributes_.size()) return false;
      RawAttribute& attribute = attributes_[attributeCount_++];
      const char* const attributeName = p_;
      while (p_ < end_ && IsLetter(*p_)) ++p_;
      attribute = RawAttribute{
          std::string_view(attributeName, static_cast<std::size_t>(p_ - attributeName)), {}, true};
      if (attribute.name.empty()) return false;
      SkipSpaces();
      if (p_ >= end_ || *p_ != '=') return false;
      ++p_;
      SkipSpaces();
      if (!AttributeValue(attribute)) return false;
    }
  }

  // An end tag at p_ that must close name.
  bool EndTag(std::string_view name) {
    if (!At("</")) return false;
    p_ += 2;
    if (!At(name)) return false;
    p_ += name.size();
    SkipSpaces();
    if (p_ >= end_ || *p_ != '>') return false;
    ++p_;
    return true;
  }

  // The value of an attribute as read: references replaced, tabs and line ends (a CR LF pair
  // counting as one) made blanks. Decoded values live in one buffer per attribute position.
  std::string_view Value(int position) {
    const RawAttribute& attribute = attributes_[static_cast<std::size_t>(position)];
    if (attribute.plain) return attribute.raw;
    std::string& out = decoded_[static_cast<std::size_t>(position)];
    out.clear();
    const char* p = attribute.raw.data();
    const char* const end = p + attribute.raw.size();
    while (p < end) {
      const char c = *p;
      if (c == '&') {
        std::uint32_t code = 0;
        ReadReference(p, end, code);  // checked when the value was scanned
        AppendUtf8(out, code);
        continue;
      }
      if (c == '\r' && p + 1 < end && p[1] == '\n') ++p;
      out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
      ++p;
    }
    return out;
  }

  // The attributes of the current tag that are named in names, by position in names (-1 when
  // not written); false for any other attribute or one written twice.
  template <std::size_t N>
  bool Attributes(const std::array<std::string_view, N>& names, std::array<int, N>& found) const {
    found.fill(-1);
    for (std::size_t a = 0; a < attributeCount_; ++a) {
      std::size_t i = 0;
      const std::string_view name = attributes_[a].name;  // never empty
      while (i < N && (names[i][0] != name[0] || !cvm::SameName(names[i], name))) ++i;
      if (i == N || found[i] >= 0) return false;
      found[i] = static_cast<int>(a);
    }
    return true;
  }

  std::string_view ValueOr(int position, std::string_view fallback) {
    return position < 0 ? fallback : Value(position);
  }

  // The text of a reference up to its end tag: characters and references only, line ends read
  // as line feeds. Anything else in it (a comment, CDATA, a child) is left to the other reader.
  bool ReferenceText(std::string& text) {
    text.clear();
    const char* start = p_;
    for (;;) {
      while (p_ < end_ && kPlain[static_cast<unsigned char>(*p_)] && *p_ != ']') ++p_;
      if (p_ >= end_) return false;
      const char c = *p_;
      if (c == '<') break;
      if (c == ']') {
        if (At("]]>")) return false;
        ++p_;
      } else if (c == '"' || c == '\'' || c == '\t' || c == '\n') {
        ++p_;
      } else if (c == '&' || c == '\r') {
        text.append(start, p_);
        if (c == '&') {
          std::uint32_t code = 0;
          if (!ReadReference(p_, end_, code)) return false;
          AppendUtf8(text, code);
        } else {
          ++p_;
          if (p_ < end_ && *p_ == '\n') ++p_;
          text += '\n';
        }
        start = p_;
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        if (!SkipMultibyte(p_, end_)) return false;
      } else {
        return false;
      }
    }
    text.append(start, p_);
    return true;
  }

  // --- The document -----------------------------------------------------------------------
  bool Prolog() {
    if (At("\xEF\xBB\xBF")) p_ += 3;
    if (!Declaration() || !SkipLayout()) return false;
    return At("<cvm");
  }

  bool Epilogue() { return SkipLayoutToTheEnd() && p_ == end_; }

  bool Body() {
    std::string_view name;
    bool empty = false;
    if (!StartTag(name, empty) || name != "cvm" || empty) return false;
    std::array<int, 2> found{};
    if (!Attributes<2>({"version", "name"}, found) || found[0] < 0 || Value(found[0]) != "1")
      return false;
    builder_.SetDocumentName(found[1] >= 0 ? std::optional(Value(found[1])) : std::nullopt);
    frames_.push_back(Frame{});
    while (!frames_.empty()) {
      if (!Refill() || !SkipLayout() || p_ >= end_ || *p_ != '<') return false;
      if (end_ - p_ >= 2 && p_[1] == '/') {
        if (!Close()) return false;
      } else if (!Open()) {
        return false;
      }
    }
    return true;
  }

  bool Close() {
    const Frame frame = frames_.back();
    std::string_view tag;
    switch (frame.kind) {
      case FrameKind::Cvm: tag = "cvm"; break;
      case FrameKind::Element: tag = "element"; break;
      case FrameKind::List: tag = kListTags[static_cast<std::size_t>(frame.list)].tag; break;
      case FrameKind::Action: tag = cvm::kActionTag; break;
    }
    if (!EndTag(tag)) return false;
    // <cvm> holds exactly one element, an <action> exactly one item.
    if ((frame.kind == FrameKind::Cvm || frame.kind == FrameKind::Action) && frame.items != 1)
      return false;
    // An element's lists are complete when it closes.
    if (frame.kind == FrameKind::Element) builder_.CloseLists(frame.element, frame.pending);
    frames_.pop_back();
    return true;
  }

  bool Open() {
    std::string_view name;
    bool empty = false;
    if (!StartTag(name, empty)) return false;
    Frame& frame = frames_.back();
    switch (frame.kind) {
      case FrameKind::Cvm:
        if (!cvm::SameName(name, "element") || frame.items++ > 0) return false;
        return OpenElement(kNoOwner, nullptr, empty);
      case FrameKind::Element: return OpenElementChild(frame, name, empty);
      case FrameKind::List:
      case FrameKind::Action: {
        if (frame.kind == FrameKind::Action && frame.items > 0) return false;
        ++frame.items;
        const Frame holder = frame;  // frame may move once another tag opens
        if (cvm::SameName(name, "element")) return OpenElement(holder.element, &holder, empty);
        if (cvm::SameName(name, "ref")) return RefItem(holder, empty);
        return false;
      }
    }
    return false;
  }

  // An <element>, in holder (a list or an action) of owner, or the root when holder is null.
  bool OpenElement(ElementIndex owner, const Frame* holder, bool empty) {
    std::array<int, 6> found{};
    if (!Attributes<6>({"metaclass", "id", "name", "qualifiedName", "kind", "type"}, found) ||
        found[0] < 0)
      return false;
    ElementAttributes element;
    element.metaclass = Value(found[0]);
    if (found[1] >= 0) element.id = Value(found[1]);
    element.name = ValueOr(found[2], {});
    if (found[3] >= 0) element.qualifiedName = Value(found[3]);
    if (found[4] >= 0) element.kind = Value(found[4]);
    if (found[5] >= 0) element.type = Value(found[5]);
    ElementIndex index = 0;
    if (builder_.AddElement(element, owner, index) != ElementFault::None) return false;
    if (holder && holder->kind == FrameKind::Action) {
      builder_.Place({owner, true}, index);
    } else if (holder) {
      builder_.AppendItem(holder->pending, index);
    }
    if (!empty) {
      Frame frame;
      frame.kind = FrameKind::Element;
      frame.element = index;
      frame.pending = builder_.ListsMark();
      frames_.push_back(frame);
    }
    return true;
  }

  bool OpenElementChild(Frame& frame, std::string_view name, bool empty) {
    const int slot = cvm::ChildSlot(name);
    if (slot < 0 || (frame.seen & (1u << slot)) != 0) return false;
    frame.seen = static_cast<std::uint16_t>(frame.seen | (1u << slot));
    const ElementIndex owner = frame.element;
    if (slot < kListKindCount) {
      if (attributeCount_ != 0) return false;
      const ListKind list = kListTags[static_cast<std::size_t>(slot)].kind;
      const std::uint32_t pending = builder_.OpenList(list);  // written, even while empty
      if (empty) return true;
      Frame opened;
      opened.kind = FrameKind::List;
      opened.list = list;
      opened.pending = pending;
      opened.element = owner;
      frames_.push_back(opened);  // frame is not used after this
      return true;
    }
    if (slot < kActionSlot)
      return Reference(owner, static_cast<RefKind>(slot - kListKindCount), empty);
    if (attributeCount_ != 0 || empty) return false;
    Frame opened;
    opened.kind = FrameKind::Action;
    opened.element = owner;
    frames_.push_back(opened);
    return true;
  }

  // <base>, <subject> or <call> with its text.
  bool Reference(ElementIndex owner, RefKind ref, bool empty) {
    std::array<int, 2> found{};
    if (!Attributes<2>({"kind", "target"}, found)) return false;
    std::int32_t kind = 0;
    if (found[0] >= 0) {
      const std::optional<std::int32_t> parsed = cvm::ParseKind(Value(found[0]));
      if (!parsed) return false;
      kind = *parsed;
    }
    const std::string_view target = ValueOr(found[1], {});
    referenceText_.clear();
    if (!empty) {
      if (!ReferenceText(referenceText_)) return false;
      if (!EndTag(cvm::kRefTags[static_cast<std::size_t>(ref)])) return false;
    }
    builder_.SetReference(owner, ref, kind, target, referenceText_);
    return true;
  }

  // <ref id="..."/>, which holds nothing but layout.
  bool RefItem(const Frame& holder, bool empty) {
    std::array<int, 1> found{};
    if (!Attributes<1>({"id"}, found) || found[0] < 0) return false;
    const bool inAction = holder.kind == FrameKind::Action;
    builder_.AddRefItem({holder.element, inAction, holder.list, holder.items - 1}, Value(found[0]));
    if (!inAction) builder_.AppendItem(holder.pending, 0);  // filled once resolved
    if (empty) return true;
    return SkipLayout() && EndTag("ref");
  }

  const char* p_;
  const char* end_;
  // Set when the text comes in pieces, through the window.
  const TextPieces* pieces_ = nullptr;
  std::string window_;
  std::size_t ahead_ = 0;
  bool atEnd_ = false;
  cvm::GraphBuilder builder_;
  std::vector<Frame> frames_;
  std::array<RawAttribute, 8> attributes_{};
  std::size_t attributeCount_ = 0;
  std::array<std::string, 8> decoded_;
  std::string referenceText_;
};

}  // namespace

std::optional<ModelGraph> TryReadCvmInOnePass(std::string_view text, const std::string& fileName) {
  return OnePassReader(text, fileName).Read();
}

std::optional<ModelGraph> TryReadCvmInOnePass(const TextPieces& pieces, const std::string& fileName,
                                              std::size_t windowBytes) {
  return OnePassReader(pieces, fileName, windowBytes).Read();
}

}  // namespace model_tool
