// Quoting and escaping of model texts for messages and terminals.
#include "model_access/quote.h"

#include <cstdio>

namespace model_access {

namespace {

// Appends c, a control character written as \n, \r, \t or \xHH.
void AppendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  if (c < 0x20 || c == 0x7f) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    out += escaped;
    return;
  }
  out += static_cast<char>(c);
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string quoted = "'";
  quoted.reserve(text.size() + 2);
  for (unsigned char c : text) {
    if (c == '\\') {
      quoted += "\\\\";
      continue;
    }
    AppendEscaped(quoted, c);
  }
  quoted += '\'';
  return quoted;
}

std::string EscapeControls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (unsigned char c : text) AppendEscaped(escaped, c);
  return escaped;
}

}  // namespace model_access
