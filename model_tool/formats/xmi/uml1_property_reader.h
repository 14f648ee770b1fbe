// Reads the reference properties of UML 1.x definitions in place, in the forms their exporters
// write: an attribute that holds one id, and xmi.idref references or nested definitions, as
// children named after the property or inside <X.property> wrappers. It finds what
// XmiDocument::Values and Value find in these forms without building a value for each; any other
// form (an href, a list of ids, an XMI prefix of the file's own) is left to the document.
#pragma once

#include <absl/container/inlined_vector.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "model_tool/formats/xmi/xmi_document.h"
#include "model_tool/formats/xmi/xml_tree.h"

namespace model_tool::uml1 {

using Nodes = absl::InlinedVector<XmlNode, 4>;

// The names of an element's attributes folded into a few bits: enough to tell at once, most of
// the time, that it has no attribute of a name.
class AttributeNames {
 public:
  static AttributeNames Any() { return AttributeNames(~std::uint64_t{0}); }
  AttributeNames() = default;
  void Add(std::string_view name) { bits_ |= Bit(name); }
  bool MayHave(std::string_view name) const { return (bits_ & Bit(name)) != 0; }

 private:
  explicit AttributeNames(std::uint64_t bits) : bits_(bits) {}
  static std::uint64_t Bit(std::string_view name) {
    if (name.empty()) return 1;
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    return std::uint64_t{1} << ((name.size() * 31 + first * 7 + last) & 63);
  }
  std::uint64_t bits_ = 0;
};

// What one pass over an element's attributes tells.
struct ElementAttributes {
  bool reference = false;  // as XmiDocument::IsReference
  std::string_view rawId;  // as XmiDocument::RawId
  AttributeNames names;
};

class PropertyReader {
 public:
  // isDefinition tells the elements that are definitions: the only targets Targets gives.
  PropertyReader(const XmiDocument& doc, std::function<bool(XmlNode)> isDefinition)
      : doc_(doc), isDefinition_(std::move(isDefinition)) {}

  // One pass over node's attributes.
  ElementAttributes Attributes(XmlNode node) const;
  // An element's local name from its written name, as XmiDocument::LocalName gives it, when it
  // has no dot (it names a metaclass); none for a property wrapper ("UML:Namespace.ownedElement").
  static std::optional<std::string_view> DefinitionLocalName(std::string_view name);

  enum class Read {
    kResolved,    // every value is a definition
    kUnresolved,  // some value names nothing or no definition; out holds the others
    kOtherForm,   // a value has a form left to the document; out is incomplete
  };
  // Appends the targets of owner's property that are definitions to out, in the order
  // XmiDocument::Values finds them, repeats included. Ids are resolved in the file of context, any
  // node of owner's file (its root costs least to place); names are those of owner's attributes,
  // when known.
  Read Targets(XmlNode owner, XmlNode context, std::string_view property, Nodes& out,
               AttributeNames names = AttributeNames::Any()) const;
  // The same as XmiDocument::Value, for every form.
  XmiRef Value(XmlNode owner, XmlNode context, std::string_view property,
               AttributeNames names = AttributeNames::Any()) const;

 private:
  // One value written as a child: a reference, a nested definition, another nested element, or
  // nothing (XMI's own structure).
  enum class Child { kReference, kDefinition, kNested, kNothing, kOtherForm };
  Child Classify(XmlNode child, XmlAttribute& idref) const;
  // Whether child holds the property itself (1) or wraps its values (2); 0 for neither.
  static int Holds(XmlNode child, std::string_view property);

  const XmiDocument& doc_;
  std::function<bool(XmlNode)> isDefinition_;
};

}  // namespace model_tool::uml1
