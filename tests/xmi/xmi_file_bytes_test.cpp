// XMI files as bytes on disk: every encoding the decoder knows, with or without its byte-order
// mark, reads as the UTF-8 file does; bytes that are no whole text, NULs and content after the
// root element are refused with their place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine_run.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/model_loader.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Non-ASCII names, one outside the Basic Multilingual Plane, so that surrogates are decoded.
std::string Model(const std::string& encoding) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding +
         "\"?>\n"
         "<xmi:XMI xmi:version=\"2.1\" xmlns:xmi=\"http://schema.omg.org/spec/XMI/2.1\" "
         "xmlns:uml=\"http://schema.omg.org/spec/UML/2.1\">\n"
         "  <uml:Model xmi:id=\"m\" name=\"Caf\xC3\xA9\">\n"
         "    <packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"u\" name=\"Pay \xE2\x82\xAC\"/>\n"
         "    <packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"v\" name=\"Smile "
         "\xF0\x9F\x98\x80\"/>\n"
         "  </uml:Model>\n"
         "</xmi:XMI>\n";
}

std::vector<std::uint32_t> CodePoints(const std::string& utf8) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

void PutUnit(std::string& out, std::uint32_t unit, int bytes, bool bigEndian) {
  for (int k = 0; k < bytes; ++k) {
    const int shift = bigEndian ? 8 * (bytes - 1 - k) : 8 * k;
    out.push_back(static_cast<char>((unit >> shift) & 0xFF));
  }
}

std::string Utf16(const std::string& utf8, bool bigEndian, bool bom) {
  std::string out;
  if (bom) PutUnit(out, 0xFEFF, 2, bigEndian);
  for (std::uint32_t cp : CodePoints(utf8)) {
    if (cp < 0x10000) {
      PutUnit(out, cp, 2, bigEndian);
      continue;
    }
    PutUnit(out, 0xD800 + ((cp - 0x10000) >> 10), 2, bigEndian);
    PutUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), 2, bigEndian);
  }
  return out;
}

std::string Utf32(const std::string& utf8, bool bigEndian) {
  std::string out;
  PutUnit(out, 0xFEFF, 4, bigEndian);
  for (std::uint32_t cp : CodePoints(utf8)) PutUnit(out, cp, 4, bigEndian);
  return out;
}

// text with what after the first occurrence of word.
std::string WithAfter(std::string text, const std::string& word, const std::string& what) {
  text.insert(text.find(word) + word.size(), what);
  return text;
}

// text with a NUL after the first letter of word.
std::string WithNulIn(std::string text, const std::string& word) {
  text.insert(text.find(word) + 1, 1, '\0');
  return text;
}

struct BytesCase {
  const char* name;
  std::string bytes;
  std::string error;  // after "FILE:"; empty when the file reads as the UTF-8 one
};

void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }

const BytesCase kCases[] = {
    {"Utf8", Model("UTF-8"), ""},
    {"Utf8WithMark", "\xEF\xBB\xBF" + Model("UTF-8"), ""},
    {"Utf16LeWithMark", Utf16(Model("UTF-16"), false, true), ""},
    {"Utf16BeWithMark", Utf16(Model("UTF-16"), true, true), ""},
    {"Utf16LeWithoutMark", Utf16(Model("UTF-16"), false, false), ""},
    {"Utf16BeWithoutMark", Utf16(Model("UTF-16"), true, false), ""},
    {"Utf32LeWithMark", Utf32(Model("UTF-32"), false), ""},
    {"Utf32BeWithMark", Utf32(Model("UTF-32"), true), ""},
    {"Utf16OddLength", Utf16(Model("UTF-16"), false, true) + "\n",
     "8:1: the UTF-16 text ends inside a character (its length is an odd number of bytes)"},
    {"Utf16BeOddLengthWithoutMark", Utf16(Model("UTF-16"), true, false) + "\0"s,
     "8:1: the UTF-16 text ends inside a character (its length is an odd number of bytes)"},
    // Cut inside its last character, the line break after the root.
    {"Utf32Truncated",
     Utf32(Model("UTF-32"), true).substr(0, Utf32(Model("UTF-32"), true).size() - 2),
     "7:11: the UTF-32 text ends inside a character (its length is not a multiple of 4 bytes)"},
    // After the root, XML allows white space, comments and processing instructions only.
    {"CommentsAndInstructionsAfterTheRoot", Model("UTF-8") + "<!-- end -->\n<?pi x?>\n \t\r\n", ""},
    {"SecondElement", Model("UTF-8") + "<xmi:XMI/>\n",
     "8:1: not well-formed XML: a second element 'xmi:XMI' after the root element"},
    // It ends as the root does: only the parse tells it from the root's own end.
    {"SecondElementEndingAsTheRootDoes", Model("UTF-8") + "<xmi:XMI>\n</xmi:XMI>\n",
     "8:1: not well-formed XML: a second element 'xmi:XMI' after the root element"},
    {"SecondElementInUtf16", Utf16(Model("UTF-16") + "<!-- c -->\n<b>x</b>", false, true),
     "9:1: not well-formed XML: a second element 'b' after the root element"},
    {"TextAfterTheRoot", Model("UTF-8") + "  garbage",
     "8:3: not well-formed XML: text after the root element"},
    {"NulsThenGarbage", Model("UTF-8") + "\0\0garbage"s,
     "8:1: not well-formed XML: a NUL character (U+0000), which XML does not allow"},
    {"NulInAName", WithNulIn(Model("UTF-8"), "Pay"),
     "4:63: not well-formed XML: a NUL character (U+0000), which XML does not allow"},
    // A file is read where its bytes lie, which writes over them: a value's line break becomes a
    // space, and a text's end is written over the '<' after it. Places are still told in the
    // file as it is, and a text right before the root's end tag is no content after the root;
    // a reference to U+0000 has the file read again, and reported.
    {"NulReferenceAfterALineBreakInAValue",
     WithAfter(WithAfter(Model("UTF-8"), "xmi:id=\"m\"", " note=\"two\nlines\""), "Smile ", "&#0;"),
     "6:68: not well-formed XML: the character reference '&#0;' stands for U+0000, which XML "
     "does not allow; remove it"},
    {"TextRightBeforeTheRootsEndTag", WithAfter(Model("UTF-8"), "</uml:Model>", "text"), ""},
};

class XmiFileBytesTest : public ::testing::TestWithParam<BytesCase> {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("ucp_xmi_bytes_" + std::to_string(::getpid()) + "_" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const fs::path& name, const std::string& bytes) {
    fs::create_directories((dir_ / name).parent_path());
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path dir_;
};

TEST_P(XmiFileBytesTest, ReadsAsTheUtf8FileOrIsRefusedWithItsPlace) {
  const BytesCase& c = GetParam();
  const std::string path = Write("model.xmi", c.bytes);
  if (!c.error.empty()) {
    try {
      model_tool::LoadModelFile(path);
      FAIL() << "loaded";
    } catch (const model_tool::LoadError& e) {
      EXPECT_EQ(std::string(e.what()), path + ":" + c.error);
    }
    return;
  }
  const xmi_test::EngineRun run = xmi_test::RunEngine(path);
  // The same name in another directory, so that the report's heading is the same.
  const xmi_test::EngineRun utf8 = xmi_test::RunEngine(Write("utf8/model.xmi", Model("UTF-8")));
  EXPECT_EQ(run.labels, (std::vector<std::string>{
                            "Pay \xE2\x82\xAC (Caf\xC3\xA9::Pay \xE2\x82\xAC)",
                            "Smile \xF0\x9F\x98\x80 (Caf\xC3\xA9::Smile \xF0\x9F\x98\x80)"}));
  EXPECT_EQ(run.labels, utf8.labels);
  EXPECT_EQ(run.report, utf8.report);
  EXPECT_EQ(run.warnings, utf8.warnings);
}

INSTANTIATE_TEST_SUITE_P(Files, XmiFileBytesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
