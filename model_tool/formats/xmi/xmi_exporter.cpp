// Finds the exporter a file names in its own header and undoes the Java escapes of the
// exporters that write them.
#include "model_tool/formats/xmi/xmi_exporter.h"

#include <optional>

namespace model_tool {

namespace {

// The name after its last colon, or the whole name without one, so that elements match whatever
// prefix the file binds.
std::string_view LocalPart(std::string_view qname) {
  const std::size_t colon = qname.rfind(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// XMI 2: <xmi:Documentation exporter="..."/> or <xmi:Documentation><exporter>...</exporter>.
std::string Xmi2Exporter(XmlNode documentation) {
  // The attribute wins over a child element, even when its value is empty.
  for (XmlAttribute a : documentation.attributes())
    if (LocalPart(a.name()) == "exporter") return a.value();
  for (XmlNode child : documentation.children())
    if (child.type() == XmlKind::Element && LocalPart(child.name()) == "exporter")
      return child.child_value();
  return {};
}

// Reads exactly four hex digits of either case, four bits at a time: "00e9" gives 0xE9. Too few
// characters or any other character gives none.
std::optional<unsigned> HexQuad(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    value <<= 4;
    if (c >= '0' && c <= '9')
      value |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      value |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      value |= static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
  }
  return value;
}

// The code unit of an escape "\uXXXX" starting at at; none when there is no such escape.
std::optional<unsigned> EscapeAt(std::string_view text, std::size_t at) {
  if (text.substr(at, 2) != "\\u") return std::nullopt;
  return HexQuad(text, at + 2);
}

// Expects a code point that is no surrogate; DecodeJavaEscapes sees to that before calling.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// Control characters and U+FFFE/U+FFFF cannot stand in XML, so a written .cvm could not hold
// them: their escapes stay as written.
bool IsKeptAsWritten(unsigned unit) {
  // A low surrogate that gets here follows no high one, since a decoded pair is consumed whole.
  return unit < 0x20 || unit == 0xFFFE || unit == 0xFFFF || IsLowSurrogate(unit);
}

}  // namespace

// The first header element found decides: the search ends there even if it names no exporter.
std::string ExporterName(XmlNode documentElement) {
  for (XmlNode child : documentElement.children()) {
    if (child.type() != XmlKind::Element) continue;
    const std::string_view name = child.name();
    if (name == "XMI.header")
      return child.child("XMI.documentation").child("XMI.exporter").child_value();
    // A Documentation without a prefix is passed over.
    if (LocalPart(name) == "Documentation" && name.find(':') != std::string_view::npos)
      return Xmi2Exporter(child);
  }
  return {};
}

bool WritesJavaEscapes(std::string_view exporter) {
  // Compares the first 15 characters, the length of the name, so anything may follow it, such as a
  // version.
  return exporter.substr(0, 15) == "Visual Paradigm";
}

std::string DecodeJavaEscapes(std::string_view text) {
  if (text.find("\\u") == std::string_view::npos) return std::string(text);
  std::string out;
  // Decoding never lengthens the text: six characters become at most three bytes, and a pair's
  // twelve become four.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::optional<unsigned> unit = EscapeAt(text, i);
    if (!unit || IsKeptAsWritten(*unit)) {
      // Only the backslash is copied; the rest of the escape then passes through as ordinary
      // characters.
      out.push_back(text[i++]);
      continue;
    }
    if (!IsHighSurrogate(*unit)) {
      AppendUtf8(out, *unit);
      i += 6;
      continue;
    }
    // The escape at i is complete, so i + 6 is at most text.size(), where substr yields an empty
    // view instead of throwing.
    const std::optional<unsigned> low = EscapeAt(text, i + 6);
    if (!low || !IsLowSurrogate(*low)) {
      out.push_back(text[i++]);
      continue;
    }
    AppendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
    i += 12;
  }
  return out;
}

}  // namespace model_tool
