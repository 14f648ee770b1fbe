// A parsed XML file as the XMI readers walk it: its elements and texts in one array, in document
// order, and their attributes in another. The arrays are a fraction of the size of a tree of
// nodes allocated one by one, and a walk over them reads memory in order.
//
// A handle is one pointer and answers under the names pugixml's handles use (name(), attribute(),
// children(), next_sibling()...), with the same answers, so that the mappings read it as they
// would read pugixml's tree; an empty handle answers "" and empty handles, as pugixml's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
}

namespace model_tool {

enum class XmlKind : std::uint8_t { None, Document, Element, Text };

// An attribute's name and value, as how far past the name of its element each begins: they lie in
// the one text that was read, after that name. Half the size of two pointers, and a large file has
// millions of attributes.
struct XmlAttributeData {
  std::uint32_t name;
  std::uint32_t value;
};

// One element, text or the document itself. Its subtree follows it at once, so its first child
// is the next row and its next sibling the row after its subtree.
struct XmlRow {
  const char* name;  // an element's name; nullptr for a text and the document
  union {
    const XmlAttributeData* attributes;  // an element's
    const char* text;                    // a text's
  };
  std::uint32_t attributeCount;
  std::uint32_t size;          // the rows of its subtree, itself included
  std::uint32_t parentBack;    // how many rows back its parent is; 0 for the document
  std::uint32_t previousBack;  // how many rows back its previous sibling is; 0 for a first child
  // What a reader learns of an element when first asked, and asks again and again: a cache,
  // filled through const rows.
  mutable std::uint16_t localNameAt;      // where in name its local name begins; kUnknown
  mutable std::uint16_t localNameLength;  // and how long it is
  mutable std::uint8_t marks;             // bits of the reader's own, none at first

  static constexpr std::uint16_t kUnknown = UINT16_MAX;
};

// The index-th attribute of an element's row.
class XmlAttribute {
 public:
  XmlAttribute() = default;
  XmlAttribute(const XmlRow* row, std::uint32_t index) : row_(row), index_(index) {}

  explicit operator bool() const { return row_ != nullptr; }
  bool empty() const { return row_ == nullptr; }
  const char* name() const { return row_ ? row_->name + row_->attributes[index_].name : ""; }
  const char* value() const { return row_ ? row_->name + row_->attributes[index_].value : ""; }
  XmlAttribute next_attribute() const {
    return row_ && index_ + 1 < row_->attributeCount ? XmlAttribute(row_, index_ + 1)
                                                     : XmlAttribute();
  }
  bool operator==(const XmlAttribute& other) const {
    return row_ == other.row_ && index_ == other.index_;
  }

 private:
  const XmlRow* row_ = nullptr;
  std::uint32_t index_ = 0;
};

class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(const XmlRow* row) : row_(row) {}

  explicit operator bool() const { return row_ != nullptr; }
  bool empty() const { return row_ == nullptr; }
  bool operator==(const XmlNode& other) const { return row_ == other.row_; }
  // The same node gives the same pointer, in whatever handle it is asked of.
  const void* internal_object() const { return row_; }
  const XmlRow* Row() const { return row_; }

  XmlKind type() const {
    if (!row_) return XmlKind::None;
    if (row_->parentBack == 0) return XmlKind::Document;
    return row_->name ? XmlKind::Element : XmlKind::Text;
  }
  // An element's name; "" for the rest.
  const char* name() const { return row_ && row_->name ? row_->name : ""; }
  // A text's text; "" for the rest.
  const char* value() const { return row_ && !row_->name && row_->parentBack ? row_->text : ""; }

  XmlNode parent() const {
    return row_ && row_->parentBack ? XmlNode(row_ - row_->parentBack) : XmlNode();
  }
  XmlNode first_child() const { return row_ && row_->size > 1 ? XmlNode(row_ + 1) : XmlNode(); }
  XmlNode last_child() const;
  XmlNode next_sibling() const {
    if (!row_ || !row_->parentBack) return XmlNode();
    const XmlRow* parent = row_ - row_->parentBack;
    const XmlRow* next = row_ + row_->size;
    return next < parent + parent->size ? XmlNode(next) : XmlNode();
  }
  XmlNode previous_sibling() const {
    return row_ && row_->previousBack ? XmlNode(row_ - row_->previousBack) : XmlNode();
  }
  // The first child element named name; empty when none.
  XmlNode child(const char* name) const;
  // The first text among the children; "" when none.
  const char* child_value() const;

  XmlAttribute first_attribute() const {
    return row_ && row_->name && row_->attributeCount ? XmlAttribute(row_, 0) : XmlAttribute();
  }
  // The first attribute named name; empty when none.
  XmlAttribute attribute(const char* name) const {
    if (!row_ || !row_->name) return {};
    // Most names differ in their first letter, which is told without a call.
    for (std::uint32_t i = 0; i < row_->attributeCount; ++i) {
      const char* at = row_->name + row_->attributes[i].name;
      if (at[0] == name[0] && std::strcmp(at, name) == 0) return XmlAttribute(row_, i);
    }
    return {};
  }

  // What a range-for walks: the children, or the attributes.
  template <typename Iterator>
  struct Range {
    Iterator first;
    Iterator last;
    Iterator begin() const { return first; }
    Iterator end() const { return last; }
  };

  // The children, in order; with a name, the child elements of that name.
  class ChildIterator {
   public:
    ChildIterator(const XmlRow* at, const XmlRow* end, const char* name)
        : at_(at), end_(end), name_(name) {
      Settle();
    }
    XmlNode operator*() const { return XmlNode(at_); }
    ChildIterator& operator++() {
      at_ += at_->size;
      Settle();
      return *this;
    }
    bool operator!=(const ChildIterator& other) const { return at_ != other.at_; }

   private:
    void Settle() {
      if (name_)
        while (at_ < end_ && (!at_->name || std::strcmp(at_->name, name_) != 0)) at_ += at_->size;
    }
    const XmlRow* at_;
    const XmlRow* end_;
    const char* name_;
  };
  Range<ChildIterator> children() const { return children(nullptr); }
  Range<ChildIterator> children(const char* name) const {
    const XmlRow* begin = row_ ? row_ + 1 : nullptr;
    const XmlRow* end = row_ ? row_ + row_->size : nullptr;
    return {ChildIterator(begin, end, name), ChildIterator(end, end, nullptr)};
  }

  class AttributeIterator {
   public:
    AttributeIterator(const XmlRow* row, std::uint32_t index) : row_(row), index_(index) {}
    XmlAttribute operator*() const { return XmlAttribute(row_, index_); }
    AttributeIterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const AttributeIterator& other) const { return index_ != other.index_; }

   private:
    const XmlRow* row_;
    std::uint32_t index_;
  };
  Range<AttributeIterator> attributes() const {
    const std::uint32_t count = row_ && row_->name ? row_->attributeCount : 0;
    return {AttributeIterator(row_, 0), AttributeIterator(row_, count)};
  }

 private:
  const XmlRow* row_ = nullptr;
};

// How a text was read: whether it was well-formed, and where it stopped when it was not.
struct XmlLoadResult {
  bool ok = false;
  std::ptrdiff_t offset = 0;  // of the fault in the text
  std::string description;    // what is wrong, as the parser says it

  explicit operator bool() const { return ok; }
};

// The allocator of the tree's arrays: growing one leaves the new places as they are, not filled
// with zeros, for the reader writes every field of each. A text read in parts is copied into
// arrays of the whole size by the threads that read it, which then take the arrays' memory's
// first touches between them.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() = default;
  template <typename U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};
using XmlRows = std::vector<XmlRow, UnfilledAllocator<XmlRow>>;
using XmlAttributeRows = std::vector<XmlAttributeData, UnfilledAllocator<XmlAttributeData>>;

class XmlTree {
 public:
  XmlTree();
  XmlTree(const XmlTree&) = delete;
  XmlTree& operator=(const XmlTree&) = delete;
  ~XmlTree();

  // Reads text, UTF-8 and free of NUL characters. Text of the plain shape the modelling tools
  // write (elements, attributes, texts, references to characters and the predefined entities,
  // comments, an XML declaration, a document type naming a DTD) is read in one pass, over a copy
  // of it; anything else is read by pugixml, which also tells what is wrong and where. Both read a
  // text into the same tree.
  XmlLoadResult Load(std::string_view text);
  // The same, by pugixml alone (what the one pass is held to in tests).
  XmlLoadResult LoadWithPugixml(std::string_view text);
  // Whether the last Load read the text in one pass.
  bool ReadInOnePass() const { return !pugixml_; }
  // In how many parts, read side by side, the one pass read it: 1 for a text read whole.
  std::size_t PartsRead() const { return partsRead_; }
  // Whether ReadInPlace may be given text: it has room after its bytes for the NULs the one pass
  // looks ahead to, so that they are added where the bytes lie.
  static bool CanReadInPlace(const std::string& text);
  // Reads text in one pass where its bytes lie, with no copy of them, and keeps it: true, and
  // text is moved into the tree. False when the one pass leaves text to pugixml: text is then
  // spoiled, and must be read again to be loaded. Only for text that CanReadInPlace.
  bool ReadInPlace(std::string& text);

  XmlNode Document() const { return rows_.empty() ? XmlNode() : XmlNode(rows_.data()); }
  // The first element at the top; empty when none.
  XmlNode DocumentElement() const;
  // Where the document element's name begins in the text; 0 when there is none.
  std::ptrdiff_t DocumentElementOffset() const { return documentElementOffset_; }
  // Whether node lies in this tree.
  bool Holds(XmlNode node) const {
    return node.Row() >= rows_.data() && node.Row() < rows_.data() + rows_.size();
  }
  // Each node's place in document order: 0 for the document, then one per element and text.
  std::size_t IndexOf(XmlNode node) const {
    return static_cast<std::size_t>(node.Row() - rows_.data());
  }
  std::size_t RowCount() const { return rows_.size(); }

 private:
  bool ReadInOnePass(std::string_view text);
  // The one pass over text of size bytes, followed by the NULs it looks ahead to; a large text,
  // inParts, in parts side by side. The parts fail also where one was cut where a whole pass
  // reads on: the text, written over, is then to be read whole from a copy.
  enum class OnePassRead { Read, Refused, PartsFailed };
  OnePassRead ReadInOnePassAt(char* text, std::size_t size, bool inParts);
  // False when pugixml kept the texts of an element otherwise than the tree holds them.
  bool CopyFromPugixml();
  // Turns the attributes' indexes, kept while rows were added, into pointers.
  void LinkAttributes(std::vector<std::uint32_t>& firstAttributes);

  // The text read in one pass, its names and values ended by NULs: a copy, or the text itself.
  std::unique_ptr<char[]> buffer_;
  std::string ownText_;
  std::unique_ptr<pugi::xml_document> pugixml_;  // what the texts point into, when pugixml read
  XmlRows rows_;
  XmlAttributeRows attributes_;
  std::ptrdiff_t documentElementOffset_ = 0;
  std::size_t partsRead_ = 1;
};

}  // namespace model_tool
