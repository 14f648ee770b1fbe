// The exporter a file names in its own header, and the text quirks of exporters that need
// undoing: Visual Paradigm writes non-ASCII characters in attributes as Java escapes.
#pragma once

#include <string>
#include <string_view>

#include "model_tool/formats/xmi/xml_tree.h"

namespace model_tool {

// The exporter as the file names it: the exporter attribute (or child) of xmi:Documentation in
// XMI 2, the text of XMI.header/XMI.documentation/XMI.exporter in XMI 1.x; "" when none.
std::string ExporterName(XmlNode documentElement);

// True for exporters that write non-ASCII characters as "\u00e9".
bool WritesJavaEscapes(std::string_view exporter);

// text with every "\uXXXX" decoded to UTF-8, a high and low surrogate pair into one character.
// A lone or reversed surrogate, a control character, U+FFFE, U+FFFF and "\u" without four hex
// digits stay as written: nothing is lost, and the result is valid UTF-8 whenever text is.
std::string DecodeJavaEscapes(std::string_view text);

}  // namespace model_tool
