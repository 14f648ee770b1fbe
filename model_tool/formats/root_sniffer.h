// Finds the name of a document's root element without parsing it, so that a model file's
// format is told by its content. Skips a byte-order mark, the XML declaration, comments,
// processing instructions, a document type declaration and white space; reads UTF-16 and
// UTF-32 text as the XMI decoder does.
#pragma once

#include <string>
#include <string_view>

namespace model_tool {

struct RootName {
  std::string name;  // the qualified name as written ("cvm", "xmi:XMI"); empty when none is found
  int line = 1;      // where the name was found, or where the scan stopped
  int column = 1;
};

RootName SniffRootElement(std::string_view text);

}  // namespace model_tool
