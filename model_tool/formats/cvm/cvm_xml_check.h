// The part of XML 1.0 well-formedness that pugixml lets through but that would change or lose a
// model's data if it were accepted: bytes that are not UTF-8, characters XML forbids, references
// to entities no document can declare without a DTD, '<' in an attribute value, and text outside
// the root element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model_tool {

struct XmlFault {
  std::size_t offset;   // where in the text the fault begins
  std::string message;  // without the place
};

// A character that XML 1.0 allows in a document.
inline bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Checks text that pugixml has already parsed without error and that holds no document type
// declaration. Returns the first fault in document order, or nothing.
std::optional<XmlFault> FindXmlFault(std::string_view text);

}  // namespace model_tool
