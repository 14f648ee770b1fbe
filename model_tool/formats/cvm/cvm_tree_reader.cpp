// Reads .cvm model files, version 1, into a ModelGraph, for every file: pugixml parses, this file
// checks every rule of the format, says where a file breaks one, and tells the graph builder the
// elements in document order.
#include "model_tool/formats/cvm/cvm_tree_reader.h"

#include <array>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "model_access/quote.h"
#include "model_tool/formats/cvm/cvm_graph_builder.h"
#include "model_tool/formats/cvm/cvm_source.h"
#include "model_tool/formats/cvm/cvm_syntax.h"
#include "model_tool/formats/cvm/cvm_xml_check.h"
#include "model_tool/formats/load_error.h"

namespace model_tool {

using cvm::ChildSlot;
using cvm::ElementAttributes;
using cvm::ElementFault;
using cvm::GraphBuilder;
using cvm::kActionSlot;
using cvm::kChildSlotCount;
using cvm::kListTags;
using cvm::kNoOwner;
using cvm::Slot;
using model_access::Quote;

namespace {

// Comments and processing instructions are kept as nodes so that the reader can tell where they
// split a reference's text; white space alone is kept only where it is an element's whole content.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                   pugi::parse_wconv_attribute | pugi::parse_doctype |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_ws_pcdata_single;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlank(const char* text) {
  for (; *text; ++text)
    if (!IsSpace(*text)) return false;
  return true;
}

std::string Tag(std::string_view name) { return "<" + std::string(name) + ">"; }

// An element item, read once the element that holds it is read: its slot is filled then (a list
// item holds a placeholder until then).
struct PendingElement {
  pugi::xml_node node;
  Slot slot;
};

class CvmReader {
 public:
  CvmReader(std::string_view text, const std::string& fileName)
      : text_(text), fileName_(fileName), builder_(fileName) {}

  ModelGraph Read() {
    const pugi::xml_node root = ParseDocument();
    const pugi::xml_node model = ReadCvmRoot(root);
    ReadElements(model);
    CheckUniqueIds();
    ResolveRefs();
    return builder_.Take();
  }

 private:
  // --- Places and errors ------------------------------------------------------------------
  [[noreturn]] void Fail(std::size_t offset, const std::string& message) const {
    const SourcePlace place = PlaceOf(text_, offset);
    throw LoadError(fileName_, place.line, place.column, message);
  }

  std::size_t Offset(pugi::xml_node node) const {
    const std::ptrdiff_t offset = node.offset_debug();
    if (offset < 0) return 0;
    const auto at = static_cast<std::size_t>(offset);
    switch (node.type()) {
      case pugi::node_element:
      case pugi::node_declaration:
      case pugi::node_pi: return at == 0 ? 0 : at - 1;    // the '<' before the name
      case pugi::node_cdata: return at < 9 ? 0 : at - 9;  // "<![CDATA["
      case pugi::node_doctype: {
        const std::size_t open = text_.rfind("<!", at);
        return open == std::string_view::npos ? at : open;
      }
      case pugi::node_pcdata: {
        std::size_t first = at;  // the first character that is not white space
        while (first < text_.size() && IsSpace(text_[first])) ++first;
        return first;
      }
      default: return at;
    }
  }

  std::size_t AttributeAt(pugi::xml_node node, std::string_view name, int occurrence = 1) const {
    return AttributeOffset(text_, Offset(node), name, occurrence);
  }

  std::string PlaceText(std::size_t offset) const {
    const SourcePlace place = PlaceOf(text_, offset);
    return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
  }

  // The attributes of node that are named in names, in that order; refuses any other attribute
  // and any attribute written twice.
  template <std::size_t N>
  std::array<pugi::xml_attribute, N> Attributes(
      pugi::xml_node node, const std::array<std::string_view, N>& names) const {
    std::array<pugi::xml_attribute, N> found{};
    for (pugi::xml_attribute attribute : node.attributes()) {
      const std::string_view name = attribute.name();
      std::size_t i = 0;
      while (i < N && names[i] != name) ++i;
      if (i == N)
        Fail(AttributeAt(node, name),
             "unknown attribute " + Quote(name) + " of " + Tag(node.name()));
      if (found[i])
        Fail(AttributeAt(node, name, 2),
             "not well-formed XML: attribute " + Quote(name) + " written twice");
      found[i] = attribute;
    }
    return found;
  }

  // Text where only elements belong: white space is layout, anything else is an error.
  void RequireBlank(pugi::xml_node text, const char* where) const {
    if (text.type() == pugi::node_pcdata && IsBlank(text.value())) return;
    if (text.type() == pugi::node_cdata && IsBlank(text.value())) return;
    Fail(Offset(text), std::string("text in ") + where);
  }

  std::int32_t Kind(pugi::xml_node node, pugi::xml_attribute kind) const {
    if (!kind) return 0;
    const std::optional<std::int32_t> value = cvm::ParseKind(kind.value());
    if (!value) Fail(AttributeAt(node, "kind"), GraphBuilder::KindMessage(kind.value()));
    return *value;
  }

  // --- The document and its root --------------------------------------------------------
  pugi::xml_node ParseDocument() {
    const pugi::xml_parse_result result =
        document_.load_buffer(text_.data(), text_.size(), kParseOptions, pugi::encoding_utf8);
    if (!result)
      Fail(static_cast<std::size_t>(result.offset),
           std::string("not well-formed XML: ") + ParseFault(result.status));
    pugi::xml_node root;
    for (pugi::xml_node node : document_.children()) {
      if (node.type() == pugi::node_doctype)
        Fail(Offset(node), "a document type declaration (<!DOCTYPE ...>) is not allowed");
      if (node.type() == pugi::node_declaration) {
        const pugi::xml_attribute encoding = node.attribute("encoding");
        if (encoding && !cvm::EqualsIgnoringAsciiCase(encoding.value(), "UTF-8"))
          Fail(AttributeOffset(text_, Offset(node), "encoding"),
               "the encoding " + Quote(encoding.value()) +
                   " is not supported; a .cvm file is UTF-8");
      }
      if (node.type() != pugi::node_element) continue;
      if (root) Fail(Offset(node), "not well-formed XML: a second root element");
      root = node;
    }
    if (const std::optional<XmlFault> fault = FindXmlFault(text_))
      Fail(fault->offset, fault->message);
    return root;
  }

  static const char* ParseFault(pugi::xml_parse_status status) {
    switch (status) {
      case pugi::status_no_document_element: return "no root element";
      case pugi::status_bad_pi: return "bad XML declaration or processing instruction";
      case pugi::status_bad_comment: return "bad comment";
      case pugi::status_bad_cdata: return "bad CDATA section";
      case pugi::status_bad_doctype: return "bad document type declaration";
      case pugi::status_bad_pcdata: return "bad text";
      case pugi::status_bad_start_element: return "bad start tag";
      case pugi::status_bad_attribute: return "bad attribute";
      case pugi::status_bad_end_element: return "bad end tag";
      case pugi::status_end_element_mismatch: return "end tag does not match the open element";
      case pugi::status_unrecognized_tag: return "unrecognised markup";
      default: return "cannot be parsed";
    }
  }

  // Checks <cvm> and returns the one <element> it holds.
  pugi::xml_node ReadCvmRoot(pugi::xml_node cvm) {
    if (std::string_view(cvm.name()) != "cvm")
      Fail(Offset(cvm), "the root element is " + Quote(cvm.name()) + ", not <cvm>");
    const auto [version, name] = Attributes<2>(cvm, {"version", "name"});
    if (!version) Fail(Offset(cvm), "<cvm> without version");
    if (std::string_view(version.value()) != "1")
      Fail(AttributeAt(cvm, "version"),
           "version " + Quote(version.value()) + " is not supported (this tool reads version 1)");
    builder_.SetDocumentName(name ? std::optional<std::string_view>(name.value()) : std::nullopt);
    pugi::xml_node model;
    for (pugi::xml_node child : cvm.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
        RequireBlank(child, "<cvm>, which holds only its <element>");
      if (child.type() != pugi::node_element) continue;
      if (std::string_view(child.name()) != "element")
        Fail(Offset(child), "unknown child " + Quote(child.name()) + " of <cvm>");
      if (model) Fail(Offset(child), "a second <element> in <cvm>, which holds exactly one");
      model = child;
    }
    if (!model) Fail(Offset(cvm), "<cvm> holds no <element>");
    return model;
  }

  // --- Elements -------------------------------------------------------------------------
  // Reads every element in document order with an explicit stack: nesting may be deep.
  void ReadElements(pugi::xml_node model) {
    std::vector<PendingElement> stack;
    stack.push_back({model, Slot{}});
    while (!stack.empty()) {
      const PendingElement pending = stack.back();
      stack.pop_back();
      children_.clear();
      ReadElement(pending);
      stack.insert(stack.end(), children_.rbegin(), children_.rend());
    }
  }

  void ReadElement(const PendingElement& pending) {
    const pugi::xml_node node = pending.node;
    const auto [metaclass, id, name, qualifiedName, kind, type] =
        Attributes<6>(node, {"metaclass", "id", "name", "qualifiedName", "kind", "type"});
    if (!metaclass) Fail(Offset(node), "<element> without metaclass");
    ElementAttributes element;
    element.metaclass = metaclass.value();
    if (id) element.id = id.value();
    element.name = name.value();
    if (qualifiedName) element.qualifiedName = qualifiedName.value();
    if (kind) element.kind = kind.value();
    if (type) element.type = type.value();
    const Slot& slot = pending.slot;
    ElementIndex index = 0;
    if (const ElementFault fault = builder_.AddElement(element, slot.owner, index);
        fault != ElementFault::None)
      Fail(AttributeAt(node, fault == ElementFault::AssignedId ? "id" : "kind"),
           GraphBuilder::Message(fault, element));
    nodes_.push_back(node);
    if (slot.owner != kNoOwner) builder_.Place(slot, index);
    ReadElementChildren(node, index);
  }

  // The element's lists are given whole once its children are read, with placeholders for the
  // items that are filled later: element items as they are read, <ref> items once all are.
  void ReadElementChildren(pugi::xml_node node, ElementIndex index) {
    const std::uint32_t lists = builder_.ListsMark();
    std::array<pugi::xml_node, kChildSlotCount> seen{};
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
        RequireBlank(child, "<element>, where only its lists, references and <action> belong");
      if (child.type() != pugi::node_element) continue;
      const int slot = ChildSlot(child.name());
      if (slot < 0) Fail(Offset(child), "unknown child " + Quote(child.name()) + " of <element>");
      if (seen[slot])
        Fail(Offset(child), Tag(child.name()) + " written twice in one <element>; first at " +
                                PlaceText(Offset(seen[slot])));
      seen[slot] = child;
      if (slot < kListKindCount) {
        ReadList(child, index, kListTags[slot].kind);
      } else if (slot < kActionSlot) {
        ReadReference(child, index, static_cast<RefKind>(slot - kListKindCount));
      } else {
        ReadAction(child, index);
      }
    }
    builder_.CloseLists(index, lists);
  }

  void ReadList(pugi::xml_node list, ElementIndex owner, ListKind kind) {
    Attributes<0>(list, {});
    const std::uint32_t pending = builder_.OpenList(kind);
    std::uint32_t item = 0;
    for (pugi::xml_node child : list.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        RequireBlank(child, (Tag(list.name()) + ", where only <element> and <ref> belong").c_str());
      }
      if (child.type() != pugi::node_element) continue;
      const Slot slot{owner, false, kind, item++};
      AddItem(child, slot, list.name());
      builder_.AppendItem(pending, 0);  // a placeholder, filled once the item is read
    }
  }

  // An item of a list or an action: an <element>, read later in document order, or a <ref>.
  void AddItem(pugi::xml_node item, const Slot& slot, const char* holder) {
    const std::string_view tag = item.name();
    if (tag == "element") {
      children_.push_back({item, slot});
      return;
    }
    if (tag != "ref") Fail(Offset(item), "unknown child " + Quote(tag) + " of " + Tag(holder));
    const auto [id] = Attributes<1>(item, {"id"});
    if (!id) Fail(Offset(item), "<ref> without id");
    for (pugi::xml_node child : item.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
        RequireBlank(child, "<ref>, which holds nothing");
      if (child.type() == pugi::node_element)
        Fail(Offset(child), "unknown child " + Quote(child.name()) + " of <ref>");
    }
    builder_.AddRefItem(slot, id.value());
    refNodes_.push_back(item);
  }

  void ReadReference(pugi::xml_node reference, ElementIndex owner, RefKind ref) {
    const auto [kind, target] = Attributes<2>(reference, {"kind", "target"});
    const std::int32_t refKind = Kind(reference, kind);
    builder_.SetReference(owner, ref, refKind, target.value(), ReferenceText(reference));
  }

  // The text of a reference exactly as written. pugixml drops white space that stands next to
  // a comment, CDATA section or processing instruction, so mixed content is read again from
  // the source with all white space kept.
  std::string ReferenceText(pugi::xml_node reference) const {
    const pugi::xml_node first = reference.first_child();
    for (pugi::xml_node child : reference.children())
      if (child.type() == pugi::node_element)
        Fail(Offset(child),
             "unknown child " + Quote(child.name()) + " of " + Tag(reference.name()));
    if (!first) return {};
    if (first.type() == pugi::node_pcdata && !first.next_sibling()) return first.value();
    const std::string fragment = "<r>" + std::string(RawContent(text_, Offset(reference))) + "</r>";
    pugi::xml_document content;
    content.load_buffer(
        fragment.data(), fragment.size(),
        pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_ws_pcdata,
        pugi::encoding_utf8);
    std::string text;
    for (pugi::xml_node part : content.first_child().children())
      if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) text += part.value();
    return text;
  }

  void ReadAction(pugi::xml_node action, ElementIndex owner) {
    Attributes<0>(action, {});
    pugi::xml_node item;
    for (pugi::xml_node child : action.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
        RequireBlank(child, "<action>, where only one <element> or <ref> belongs");
      if (child.type() != pugi::node_element) continue;
      if (item)
        Fail(Offset(child),
             "<action> holds more than one item; it holds exactly one <element> or <ref>");
      item = child;
      AddItem(child, Slot{owner, true, ListKind::OwnedElements, 0}, "action");
    }
    if (!item)
      Fail(Offset(action), "<action> holds no item; it holds exactly one <element> or <ref>");
  }

  // --- After the whole file is read -----------------------------------------------------
  void CheckUniqueIds() {
    if (const auto duplicate = builder_.Finish()) {
      const auto [first, later] = *duplicate;
      Fail(AttributeAt(nodes_[later], "id"),
           builder_.DuplicateIdMessage(later, PlaceText(AttributeAt(nodes_[first], "id"))));
    }
  }

  void ResolveRefs() {
    if (const std::optional<std::size_t> unresolved = builder_.ResolveRefs())
      Fail(AttributeAt(refNodes_[*unresolved], "id"), builder_.UnresolvedRefMessage(*unresolved));
  }

  std::string_view text_;
  const std::string& fileName_;
  pugi::xml_document document_;
  GraphBuilder builder_;
  std::vector<pugi::xml_node> nodes_;     // per element, for messages
  std::vector<PendingElement> children_;  // the element items of the element being read
  std::vector<pugi::xml_node> refNodes_;  // every <ref>, in document order, for messages
};

}  // namespace

ModelGraph ReadCvmWithDocumentTree(std::string_view text, const std::string& fileName) {
  return CvmReader(text, fileName).Read();
}

}  // namespace model_tool
