/*
 * Works out how the bytes of an XML file are encoded and rewrites them as UTF-8 where they are in
 * another encoding it can decode. DecodeXmlBytes looks first for a byte-order mark, then for a
 * zero byte beside an opening '<', and last at the declared name, which can be searched for as
 * plain bytes only once UTF-16 is ruled out. The decoders turn bytes into code points and hand
 * them to AppendUtf8, with U+FFFD for what they cannot map. UTF-8 and unknown encodings come back
 * without a converted copy, to be read from the caller's own bytes.
 */
#include "model_tool/formats/xmi/xmi_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace model_tool {

namespace {

// Writes cp in one to four bytes without checking it, so callers replace surrogates and values
// above U+10FFFF first. U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Code points that UTF-8 cannot carry (surrogates, beyond U+10FFFF) become U+FFFD.
std::uint32_t Scalar(std::uint32_t cp) {
  return (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF ? 0xFFFD : cp;
}

std::string FromUtf32(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 4);
  // One to three bytes left over at the end are not decoded; Utf32 reports them in cut.
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    std::uint32_t cp = 0;
    // Byte 0 goes to the top eight bits when big-endian and to the lowest when little-endian: 00
    // 01 F6 00 read big-endian is U+1F600.
    for (std::size_t k = 0; k < 4; ++k)
      cp |= std::uint32_t{static_cast<unsigned char>(bytes[i + k])}
            << (bigEndian ? 24 - 8 * k : 8 * k);
    AppendUtf8(out, Scalar(cp));
  }
  return out;
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::uint32_t cp = unit(i);
    // The low half is read only if both its bytes are there; a high surrogate at the very end
    // falls to the lone-surrogate branch below.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
      const std::uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
        // largest pair gives U+10FFFF, so Scalar is not needed here.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // The unit that follows is not skipped but decoded in the next round: D83D 0041 gives
        // U+FFFD and then 'A'.
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;  // a lone surrogate
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// windows-1252 differs from ISO-8859-1 only in 0x80-0x9F; 0 marks the five unassigned bytes.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string FromSingleByte(std::string_view bytes, bool cp1252) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // An ISO-8859-1 byte is its own code point, so E9 is U+00E9; only windows-1252 needs the
    // table, where 80 becomes U+20AC.
    std::uint32_t cp = b;
    if (cp1252 && b >= 0x80 && b < 0xA0)
      cp = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The encoding named in the XML declaration, or empty.
std::string DeclaredEncoding(std::string_view text) {
  if (text.substr(0, 5) != "<?xml") return {};
  const std::size_t end = text.find("?>");
  // Without a closing "?>" end is npos, and the search covers the whole text.
  const std::string_view decl = text.substr(0, end);
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 8;
  while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t')) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  const char quote = decl[i];
  const std::size_t close = decl.find(quote, i + 1);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(i + 1, close - i - 1));
}

DecodedXml Utf16(std::string_view units, bool bigEndian) {
  // The mark is 0 bytes long here because the caller has already cut it off units.
  DecodedXml out{FromUtf16(units, bigEndian), true, 0, "UTF-16", true, {}};
  if (units.size() % 2 != 0)
    out.cut = "the UTF-16 text ends inside a character (its length is an odd number of bytes)";
  return out;
}

DecodedXml Utf32(std::string_view units, bool bigEndian) {
  DecodedXml out{FromUtf32(units, bigEndian), true, 0, "UTF-32", true, {}};
  if (units.size() % 4 != 0)
    out.cut = "the UTF-32 text ends inside a character (its length is not a multiple of 4 bytes)";
  return out;
}

}  // namespace

DecodedXml DecodeXmlBytes(std::string_view bytes) {
  using namespace std::string_view_literals;
  // A mark outranks the declaration, which is not read in this case; Text skips the three bytes.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {{}, false, 3, "UTF-8", true, {}};
  // The UTF-32 little-endian mark begins with the UTF-16 one, so it is told first.
  if (bytes.substr(0, 4) == "\xFF\xFE\0\0"sv) return Utf32(bytes.substr(4), false);
  // The sv suffix keeps the zero bytes in the literal; as a plain C string it would end at the
  // first one and compare as empty.
  if (bytes.substr(0, 4) == "\0\0\xFE\xFF"sv) return Utf32(bytes.substr(4), true);
  if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16(bytes.substr(2), true);
  // With no mark, the side of '<' on which the zero byte stands tells the byte order: 3C 00 is
  // little-endian, 00 3C big-endian.
  if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') return Utf16(bytes, false);
  if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<') return Utf16(bytes, true);

  const std::string declared = DeclaredEncoding(bytes);
  const std::string name = Lower(declared);
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii")
    return {{}, false, 0, declared.empty() ? "UTF-8" : declared, true, {}};
  if (name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "iso8859-1" ||
      name == "iso_8859-1")
    return {FromSingleByte(bytes, false), true, 0, declared, true, {}};
  if (name == "windows-1252" || name == "cp1252" || name == "cp-1252")
    return {FromSingleByte(bytes, true), true, 0, declared, true, {}};
  return {{}, false, 0, declared, false, {}};
}

}  // namespace model_tool
