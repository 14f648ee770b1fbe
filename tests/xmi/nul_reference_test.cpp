// A character reference the parser would decode to U+0000 refuses the file at the reference's
// place instead of cutting the name it stands in; other references, and "&#0;" where XML reads
// no reference (comments, CDATA), leave the file as it reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine_run.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/model_loader.h"

namespace {

namespace fs = std::filesystem;

// A model of one use case, written from line 4 on.
std::string Model(const std::string& useCase) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xmi:XMI xmi:version=\"2.1\" xmlns:xmi=\"http://schema.omg.org/spec/XMI/2.1\" "
         "xmlns:uml=\"http://schema.omg.org/spec/UML/2.1\">\n"
         "  <uml:Model xmi:id=\"m\" name=\"M\">\n"
         "    " +
         useCase +
         "\n"
         "  </uml:Model>\n"
         "</xmi:XMI>\n";
}

// The use case with name as its name attribute; the name's first character is in column 62.
std::string Named(const std::string& name) {
  return "<packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"u\" name=\"" + name + "\"/>";
}

// The use case with name as the text of a <name> child, on line 5 from column 13.
std::string NamedInText(const std::string& name) {
  return "<packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"u\">\n      <name>" + name +
         "</name>\n    </packagedElement>";
}

std::string Refused(const std::string& place, const std::string& reference) {
  return place + ": not well-formed XML: the character reference '" + reference +
         "' stands for U+0000, which XML does not allow; remove it";
}

struct ReferenceCase {
  const char* name;
  std::string text;
  std::string error;  // after "FILE:"; empty when the file reads
  std::string label;  // the use case's label when it reads
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

const ReferenceCase kCases[] = {
    {"Decimal", Model(Named("Pay&#0;ment")), Refused("4:65", "&#0;"), ""},
    {"Hexadecimal", Model(Named("Pay&#x0;ment")), Refused("4:65", "&#x0;"), ""},
    {"HexadecimalZeros", Model(Named("Pay&#x0000;ment")), Refused("4:65", "&#x0000;"), ""},
    {"DecimalZeros", Model(Named("&#000;Pay")), Refused("4:62", "&#000;"), ""},
    {"InElementText", Model(NamedInText("Pay&#0;ment")), Refused("5:16", "&#0;"), ""},
    {"AfterOnesInComments", Model("<!-- &#0; --><!-- &#x0; -->\n    " + Named("Pay&#0;ment")),
     Refused("5:65", "&#0;"), ""},
    // The parser reads the value in 32 bits: these come round to 0.
    {"DecimalPastThirtyTwoBits", Model(Named("Pay&#4294967296;")),
     "4:65: not well-formed XML: the character reference '&#4294967296;' is past U+10FFFF, the "
     "last character, and would be read as U+0000; remove it",
     ""},
    {"HexadecimalPastThirtyTwoBits", Model(Named("Pay&#x100000000;")),
     "4:65: not well-formed XML: the character reference '&#x100000000;' is past U+10FFFF, the "
     "last character, and would be read as U+0000; remove it",
     ""},
    // Files that read.
    {"DigitZero", Model(Named("Pay&#48;ment")), "", "Pay0ment (M::Pay0ment)"},
    {"LineFeed", Model(Named("Pay&#10;ment")), "", "Pay\nment (M::Pay\nment)"},
    {"DigitZeroInHexadecimal", Model(Named("Pay&#x0030;")), "", "Pay0 (M::Pay0)"},
    {"ZerosBeforeOtherDigits", Model(Named("Pay&#x100;")), "", "Pay\xC4\x80 (M::Pay\xC4\x80)"},
    {"InAComment", Model("<!-- &#0; -->" + Named("Pay")), "", "Pay (M::Pay)"},
    {"InCData", Model(NamedInText("<![CDATA[Pay&#0;]]>")), "", "Pay&#0; (M::Pay&#0;)"},
    {"NoDigits", Model(Named("Pay&amp;#;")), "", "Pay&#; (M::Pay&#;)"},
};

class NulReferenceTest : public ::testing::TestWithParam<ReferenceCase> {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("ucp_nul_reference_" + std::to_string(::getpid()) + "_" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_P(NulReferenceTest, RefusesTheFileAtTheReferenceOrReadsTheWholeName) {
  const ReferenceCase& c = GetParam();
  const std::string path = (dir_ / "model.xmi").string();
  { std::ofstream(path, std::ios::binary) << c.text; }
  if (!c.error.empty()) {
    try {
      model_tool::LoadModelFile(path);
      FAIL() << "loaded";
    } catch (const model_tool::LoadError& e) {
      EXPECT_EQ(std::string(e.what()), path + ":" + c.error);
    }
    return;
  }
  EXPECT_EQ(xmi_test::RunEngine(path).labels, std::vector<std::string>{c.label});
}

INSTANTIATE_TEST_SUITE_P(References, NulReferenceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
