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

XmlAttribute AttributeNamed(XmlNode node, std::string_view name) {
  for (XmlAttribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* written = a.name();
    if (std::strncmp(written, name.data(), name.size()) == 0 && written[name.size()] == '\0')
      return a;
  }
  return {};
}

// "<prefix>.<local>" or "<prefix>:<local>": the only names an XMI attribute can have.
bool MayBeXmi(std::string_view name, std::string_view local) {
  return name.size() > local.size() && name.ends_with(local) &&
         (name[name.size() - local.size() - 1] == '.' ||
          name[name.size() - local.size() - 1] == ':');
}

bool IsPlainXmi(std::string_view name, std::string_view local) {
  return name.size() == local.size() + 4 && name.starts_with("xmi") &&
         (name[3] == '.' || name[3] == ':') && name.ends_with(local);
}

}  // namespace

// What follows the prefix, or of an XMI 1.0 long name ("Behavioral_Elements.Use_Cases.UseCase")
// the last part when it begins with a capital.
std::optional<std::string_view> PropertyReader::DefinitionLocalName(std::string_view name) {
  // One walk back from the end, to the last dot or colon: asked of every element.
  std::size_t at = name.size();
  while (at > 0 && name[at - 1] != '.' && name[at - 1] != ':') --at;
  const std::string_view last = name.substr(at);
  if (at == 0 || name[at - 1] == ':') return last;
  // After a dot, in the local name: a metaclass when it begins with a capital.
  if (last.empty() || !std::isupper(static_cast<unsigned char>(last.front()))) return std::nullopt;
  return last;
}

int PropertyReader::Holds(XmlNode child, std::string_view property) {
  // The local name ends where the written one does, so most children are told apart at once.
  const std::string_view name = child.name();
  if (!name.ends_with(property)) return 0;
  // Before the property, the start of the name or a prefix's colon make it the local name; a dot
  // makes it the last part of a longer one, unless the property names a metaclass.
  const std::size_t before = name.size() - property.size();
  if (before == 0 || name[before - 1] == ':') return 1;
  const bool lower = !property.empty() && std::islower(static_cast<unsigned char>(property[0]));
  if (name[before - 1] == '.' && lower) return 2;
  if (lower) return 0;
  const std::string_view local = XmiDocument::LocalName(child);
  if (local == property) return 1;
  if (local.size() > property.size() && local.ends_with(property) &&
      local[local.size() - property.size() - 1] == '.')
    return 2;
  return 0;
}

PropertyReader::Child PropertyReader::Classify(XmlNode child, XmlAttribute& idref) const {
  if (isDefinition_(child)) return Child::kDefinition;
  bool href = false;
  for (XmlAttribute a = child.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (MayBeXmi(name, "idref")) {
      // The document takes the first idref attribute; other prefixes are bound by the file.
      if (!IsPlainXmi(name, "idref")) return Child::kOtherForm;
      idref = a;
      return Child::kReference;
    }
    href = href || name == "href";
  }
  if (href) return Child::kOtherForm;
  return doc_.IsXmiStructure(child) ? Child::kNothing : Child::kNested;
}

ElementAttributes PropertyReader::Attributes(XmlNode node) const {
  ElementAttributes attributes;
  XmlAttribute id;        // the first that may be an XMI id
  bool mayRefer = false;  // an attribute may make it a reference
  for (XmlAttribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    attributes.names.Add(name);
    // Most names end in neither the "d" of an id nor the "f" of an idref or an href.
    if (name.back() == 'd' && !id && MayBeXmi(name, "id")) id = a;
    if (name.back() == 'f') mayRefer = mayRefer || MayBeXmi(name, "idref") || name == "href";
  }
  // Another prefix than "xmi" is asked of the document, which knows those the file binds.
  if (id) attributes.rawId = IsPlainXmi(id.name(), "id") ? id.value() : doc_.RawId(node);
  attributes.reference = mayRefer && doc_.IsReference(node);
  return attributes;
}

PropertyReader::Read PropertyReader::Targets(XmlNode owner, XmlNode context,
                                             std::string_view property, Nodes& out,
                                             AttributeNames names) const {
  Read read = Read::kResolved;
  if (XmlAttribute attribute =
          names.MayHave(property) ? AttributeNamed(owner, property) : XmlAttribute()) {
    const std::string_view value = attribute.value();
    if (!value.empty()) {
      const XmiRef whole = doc_.Resolve(context, value);
      if (whole.Resolved() && isDefinition_(whole.target))
        out.push_back(whole.target);
      else if (!whole.Resolved() && HasSpace(value))
        return Read::kOtherForm;
      else
        read = Read::kUnresolved;
    }
  }
  auto add = [&](XmlNode value) {
    XmlAttribute idref;
    switch (Classify(value, idref)) {
      case Child::kReference:
        if (const XmiRef ref = doc_.Resolve(context, idref.value());
            ref.Resolved() && isDefinition_(ref.target))
          out.push_back(ref.target);
        else
          read = Read::kUnresolved;
        return true;
      case Child::kDefinition: out.push_back(value); return true;
      case Child::kNested: read = Read::kUnresolved; return true;
      case Child::kNothing: return true;
      case Child::kOtherForm: return false;
    }
    return false;
  };
  for (XmlNode child = owner.first_child(); child; child = child.next_sibling()) {
    if (child.type() != XmlKind::Element) continue;
    const int holds = Holds(child, property);
    if (holds == 1 && !add(child)) return Read::kOtherForm;
    if (holds != 2) continue;
    for (XmlNode value = child.first_child(); value; value = value.next_sibling())
      if (value.type() == XmlKind::Element && !add(value)) return Read::kOtherForm;
  }
  return read;
}

XmiRef PropertyReader::Value(XmlNode owner, XmlNode context, std::string_view property,
                             AttributeNames names) const {
  if (XmlAttribute attribute =
          names.MayHave(property) ? AttributeNamed(owner, property) : XmlAttribute()) {
    const std::string_view value = attribute.value();
    XmiRef ref = doc_.Resolve(context, value);
    if (ref.Resolved() || !HasSpace(value)) return ref;
    return doc_.Value(owner, property);
  }
  // The first value written, or none.
  std::optional<XmiRef> first;
  auto take = [&](XmlNode value) {
    XmlAttribute idref;
    switch (Classify(value, idref)) {
      case Child::kReference: first = doc_.Resolve(context, idref.value()); return true;
      case Child::kDefinition:
      case Child::kNested:
        first.emplace();
        first->target = value;
        first->contained = true;
        return true;
      case Child::kNothing: return false;
      case Child::kOtherForm: first = doc_.Value(owner, property); return true;
    }
    return false;
  };
  for (XmlNode child = owner.first_child(); child; child = child.next_sibling()) {
    if (child.type() != XmlKind::Element) continue;
    const int holds = Holds(child, property);
    if (holds == 1 && take(child)) return *first;
    if (holds != 2) continue;
    for (XmlNode value = child.first_child(); value; value = value.next_sibling())
      if (value.type() == XmlKind::Element && take(value)) return *first;
  }
  return {};
}

}  // namespace model_tool::uml1
