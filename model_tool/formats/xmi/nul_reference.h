// Character references that the XML parser decodes to U+0000. It keeps values as C strings, so such
// a reference would silently cut the name or text it stands in; XML does not allow it anyway.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace model_tool {

struct NulReference {
  std::size_t offset;     // where the '&' is
  std::string_view text;  // the reference as written, "&#0;" or "&#x0000;"
  bool zero;              // its value is 0, not a larger one past 32 bits that wraps to 0
};

// The first reference in text, outside comments, CDATA sections and processing instructions,
// that the parser decodes to U+0000: "&#" or "&#x", digits, ';', where the digits give 0 (the
// parser reads the value in 32 bits, so "&#4294967296;" gives 0 too). Looks only where "&#"
// stands, so a text without one costs one search.
std::optional<NulReference> FindNulReference(std::string_view text);

}  // namespace model_tool
