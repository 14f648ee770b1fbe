// Turns the bytes of an XML file into UTF-8 as its byte-order mark or declaration says
// (UTF-8, UTF-16, UTF-32, ISO-8859-1, windows-1252), so the parser and its error locations see one
// text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace model_tool {

struct DecodedXml {
  std::string converted;  // the text in UTF-8, when the bytes are in another encoding
  bool isConverted = false;
  std::size_t markBytes = 0;  // the UTF-8 byte-order mark the bytes begin with, when not converted
  std::string
      encoding;       // the encoding that was applied, as written ("UTF-8" when none was declared)
  bool known = true;  // false when the declared encoding is none of those above (read as UTF-8)
  std::string cut;    // why the bytes end inside a character (the text holds what comes before)

  // The text in UTF-8 without a byte-order mark: UTF-8 bytes are read where they are, uncopied.
  std::string_view Text(std::string_view bytes) const {
    return isConverted ? std::string_view(converted) : bytes.substr(markBytes);
  }
};

DecodedXml DecodeXmlBytes(std::string_view bytes);

}  // namespace model_tool
