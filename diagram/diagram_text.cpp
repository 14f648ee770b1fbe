#include "diagram/diagram_text.h"

#include "model_access/utf8.h"

namespace diagram {

namespace {

// Calls visit with each well-formed character of text, U+FFFD in place of any other byte.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit&& visit) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = model_access::Utf8SequenceLength(text, i);
    if (length == 0) {
      visit(std::string_view("\xEF\xBF\xBD"));
      ++i;
      continue;
    }
    visit(text.substr(i, length));
    i += length;
  }
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  ForEachCharacter(text, [&](std::string_view c) { valid += c; });
  return valid;
}

std::string DotLabel(std::string_view text) {
  std::string label;
  ForEachCharacter(text, [&](std::string_view c) {
    if (c.size() > 1) {
      label += c;
      return;
    }
    switch (c[0]) {
      case '\\': label += "\\\\"; break;
      case '"': label += "\\\""; break;
      case '&': label += "&amp;"; break;
      case '\n': label += "\\n"; break;
      case '\r': break;
      default: label += static_cast<unsigned char>(c[0]) < 0x20 || c[0] == 0x7F ? ' ' : c[0];
    }
  });
  return label;
}

std::string MermaidText(std::string_view text) {
  std::string escaped;
  ForEachCharacter(text, [&](std::string_view c) {
    if (c.size() > 1) {
      escaped += c;
      return;
    }
    const char ch = c[0];
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == ' ' || ch == '.' || ch == ',' ||
                       ch == '_' || ch == '-' || ch == '(' || ch == ')' || ch == '*' || ch == '/';
    if (plain)
      escaped += ch;
    else if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
      escaped += ' ';
    else
      escaped += "#" + std::to_string(static_cast<unsigned char>(ch)) + ";";
  });
  return escaped;
}

std::string HtmlText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  ForEachCharacter(text, [&](std::string_view c) {
    if (c.size() > 1) {
      escaped += c;
      return;
    }
    switch (c[0]) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default:
        // Control characters are no HTML text; a line break stays.
        if ((static_cast<unsigned char>(c[0]) < 0x20 && c[0] != '\n' && c[0] != '\t') ||
            c[0] == 0x7F)
          escaped += ' ';
        else
          escaped += c[0];
    }
  });
  return escaped;
}

}  // namespace diagram
