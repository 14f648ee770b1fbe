#include "diagram/diagram_text.h"

#include <cstdint>

namespace diagram {

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

// Calls visit with each well-formed character of text, U+FFFD in place of any other byte.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit&& visit) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = SequenceLength(text, i);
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
