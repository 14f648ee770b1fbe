#include "diagram/diagram_text.h"

#include <algorithm>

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

std::string GraphvizLabel(std::string_view text) {
  std::string label;
  ForEachCharacter(text, [&](std::string_view c) {
    if (c.size() > 1) {
      label += c;
      return;
    }
    switch (c[0]) {
      case '\\': label += "\\\\"; break;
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
  // A site escapes millions of short texts, nearly all of plain ASCII: runs that need nothing
  // are copied whole, and only the rest goes character by character.
  const auto plain = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' &&
            c != '\'') ||
           c == '\n' || c == '\t';
  };
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t run = i;
    while (run < text.size() && plain(text[run])) ++run;
    escaped.append(text, i, run - i);
    if (run == text.size()) break;
    const std::size_t length = model_access::Utf8SequenceLength(text, run);
    i = run + std::max<std::size_t>(length, 1);
    if (length > 1) {
      escaped.append(text, run, length);
      continue;
    }
    switch (text[run]) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      // Control characters are no HTML text; a byte that starts no character is U+FFFD.
      default: escaped += length == 0 ? "\xEF\xBF\xBD" : " ";
    }
  }
  return escaped;
}

}  // namespace diagram
