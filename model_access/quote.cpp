#include "model_access/quote.h"

#include <cstdio>

namespace model_access {

std::string Quote(std::string_view text) {
  std::string quoted = "'";
  quoted.reserve(text.size() + 2);
  for (unsigned char c : text) {
    switch (c) {
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      case '\\': quoted += "\\\\"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escaped[5];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
          quoted += escaped;
        } else {
          quoted += static_cast<char>(c);
        }
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace model_access
