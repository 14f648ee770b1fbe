// Reading UML 1.x reference properties in place; what it does not read is read by the document.
#include "model_tool/formats/xmi/uml1_property_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace model_tool::uml1 {

namespace {

bool HasSpace(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

pugi::xml_attribute AttributeNamed(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* written = a.name();
    if (std::strncmp(written, name.data(), name.size()) == 0 && written[name.size()] == '\0')
      return a;
  }
  return {};
}

// "<prefix>.idref" or "<prefix>:idref": the only names an XMI idref attribute can have.
bool NamesAnIdref(const char* name, std::size_t size) {
  return size >= 6 && std::memcmp(name + size - 5, "idref", 5) == 0 &&
         (name[size - 6] == '.' || name[size - 6] == ':');
}

}  // namespace

int PropertyReader::Holds(pugi::xml_node child, std::string_view property) {
  // The local name ends where the written one does, so most children are told apart at once.
  if (!std::string_view(child.name()).ends_with(property)) return 0;
  const std::string_view local = XmiDocument::LocalName(child);
  if (local == property) return 1;
  if (local.size() > property.size() && local.ends_with(property) &&
      local[local.size() - property.size() - 1] == '.')
    return 2;
  return 0;
}

PropertyReader::Child PropertyReader::Classify(pugi::xml_node child,
                                               pugi::xml_attribute& idref) const {
  bool href = false;
  for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    const std::size_t size = std::strlen(name);
    if (NamesAnIdref(name, size)) {
      // The document takes the first idref attribute; other prefixes are bound by the file.
      if (std::strcmp(name, "xmi.idref") != 0 && std::strcmp(name, "xmi:idref") != 0)
        return Child::kOtherForm;
      idref = a;
      return Child::kReference;
    }
    href = href || std::strcmp(name, "href") == 0;
  }
  if (href) return Child::kOtherForm;
  return doc_.IsXmiStructure(child) ? Child::kNothing : Child::kDefinition;
}

PropertyReader::Read PropertyReader::Targets(pugi::xml_node owner, pugi::xml_node context,
                                             std::string_view property, Nodes& out) const {
  Read read = Read::kResolved;
  if (pugi::xml_attribute attribute = AttributeNamed(owner, property)) {
    const std::string_view value = attribute.value();
    if (!value.empty()) {
      const XmiRef whole = doc_.Resolve(context, value);
      if (whole.Resolved())
        out.push_back(whole.target);
      else if (HasSpace(value))
        return Read::kOtherForm;
      else
        read = Read::kUnresolved;
    }
  }
  auto add = [&](pugi::xml_node value) {
    pugi::xml_attribute idref;
    switch (Classify(value, idref)) {
      case Child::kReference:
        if (const XmiRef ref = doc_.Resolve(context, idref.value()); ref.Resolved())
          out.push_back(ref.target);
        else
          read = Read::kUnresolved;
        return true;
      case Child::kDefinition: out.push_back(value); return true;
      case Child::kNothing: return true;
      case Child::kOtherForm: return false;
    }
    return false;
  };
  for (pugi::xml_node child = owner.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const int holds = Holds(child, property);
    if (holds == 1 && !add(child)) return Read::kOtherForm;
    if (holds != 2) continue;
    for (pugi::xml_node value = child.first_child(); value; value = value.next_sibling())
      if (value.type() == pugi::node_element && !add(value)) return Read::kOtherForm;
  }
  return read;
}

XmiRef PropertyReader::Value(pugi::xml_node owner, pugi::xml_node context,
                             std::string_view property) const {
  if (pugi::xml_attribute attribute = AttributeNamed(owner, property)) {
    const std::string_view value = attribute.value();
    XmiRef ref = doc_.Resolve(context, value);
    if (ref.Resolved() || !HasSpace(value)) return ref;
    return doc_.Value(owner, property);
  }
  // The first value written, or none.
  std::optional<XmiRef> first;
  auto take = [&](pugi::xml_node value) {
    pugi::xml_attribute idref;
    switch (Classify(value, idref)) {
      case Child::kReference: first = doc_.Resolve(context, idref.value()); return true;
      case Child::kDefinition:
        first.emplace();
        first->target = value;
        first->contained = true;
        return true;
      case Child::kNothing: return false;
      case Child::kOtherForm: first = doc_.Value(owner, property); return true;
    }
    return false;
  };
  for (pugi::xml_node child = owner.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const int holds = Holds(child, property);
    if (holds == 1 && take(child)) return *first;
    if (holds != 2) continue;
    for (pugi::xml_node value = child.first_child(); value; value = value.next_sibling())
      if (value.type() == pugi::node_element && take(value)) return *first;
  }
  return {};
}

}  // namespace model_tool::uml1
