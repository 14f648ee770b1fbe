// Reads the reference properties of UML 1.x definitions in place, in the forms their exporters
// write: an attribute that holds one id, and xmi.idref references or nested definitions, as
// children named after the property or inside <X.property> wrappers. It gives what
// XmiDocument::Values and Value give for these forms without building a value for each; any other
// form (an href, a list of ids, an XMI prefix of the file's own) is left to the document.
#pragma once

#include <absl/container/inlined_vector.h>

#include <pugixml.hpp>
#include <string_view>

#include "model_tool/formats/xmi/xmi_document.h"

namespace model_tool::uml1 {

using Nodes = absl::InlinedVector<pugi::xml_node, 4>;

class PropertyReader {
 public:
  explicit PropertyReader(const XmiDocument& doc) : doc_(doc) {}

  enum class Read {
    kResolved,    // every value resolved
    kUnresolved,  // some value names nothing; out holds the others
    kOtherForm,   // a value has a form left to the document; out is incomplete
  };
  // Appends the targets of owner's property to out in the order XmiDocument::Values finds
  // them, repeats included. Ids are resolved in the file of context, any node of owner's file
  // (its root costs least to place).
  Read Targets(pugi::xml_node owner, pugi::xml_node context, std::string_view property,
               Nodes& out) const;
  // The same as XmiDocument::Value, for every form.
  XmiRef Value(pugi::xml_node owner, pugi::xml_node context, std::string_view property) const;

 private:
  // One value written as a child: a reference, a nested definition, or nothing (XMI's own
  // structure).
  enum class Child { kReference, kDefinition, kNothing, kOtherForm };
  Child Classify(pugi::xml_node child, pugi::xml_attribute& idref) const;
  // Whether child holds the property itself (1) or wraps its values (2); 0 for neither.
  static int Holds(pugi::xml_node child, std::string_view property);

  const XmiDocument& doc_;
};

}  // namespace model_tool::uml1
