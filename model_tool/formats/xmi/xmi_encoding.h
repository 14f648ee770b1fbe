// Turns the bytes of an XML file into UTF-8 as its byte-order mark or declaration says
// (UTF-8, UTF-16, UTF-32, ISO-8859-1, windows-1252), so the parser and its error locations see one
// text.
#pragma once

#include <string>
#include <string_view>

namespace model_tool {

struct DecodedXml {
  std::string text;  // UTF-8, without a byte-order mark
  std::string
      encoding;       // the encoding that was applied, as written ("UTF-8" when none was declared)
  bool known = true;  // false when the declared encoding is none of those above (read as UTF-8)
  std::string cut;    // why the bytes end inside a character (text holds what comes before)
};

DecodedXml DecodeXmlBytes(std::string_view bytes);

}  // namespace model_tool
