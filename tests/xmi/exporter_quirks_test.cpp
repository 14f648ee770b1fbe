// Visual Paradigm's Java escapes ("\u00e9"), decoded in the files whose header names that
// exporter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_tool/formats/xmi/xmi_exporter.h"
#include "model_tool/formats/xmi/xml_tree.h"

namespace {

// Checks the decoding of escapes and, separately, the reading of the exporter's name that decides
// whether a file is said to use them. Both are parameterized suites: a struct holds the input and
// the expected result, one test body compares them, and the title names the test. The decoder is
// called on bare strings, so its cases do not depend on a header. The header cases parse a small
// document, take the name from its root element and pass that name on to the decision.
struct EscapeCase {
  // Becomes part of the test's name, so it must be unique within its suite and made of letters,
  // digits and underscores.
  const char* title;
  // Text as a file would hold it: a doubled backslash in these literals is one backslash in the
  // string.
  std::string written;
  // UTF-8 bytes. A \x escape in a literal takes in all hex digits after it, so a letter from a to
  // f straight after one needs a split literal.
  std::string decoded;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the struct. It shows
// the title in place of a dump of the object's bytes.
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.title; }

class JavaEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JavaEscapeTest, DecodesCharactersAndKeepsWhatStandsForNone) {
  EXPECT_EQ(model_tool::DecodeJavaEscapes(GetParam().written), GetParam().decoded);
}

// A surrogate pair makes one character: D83C gives 3C times 400, or F000, DFAC adds 3AC, and with
// 10000 the sum is 1F3AC (all hex), four bytes in UTF-8. Halves that are alone or in the wrong
// order stay as written. In HighThenNonSurrogate the high half stays but the escape after it is
// still decoded, so a failed pairing must not use up the second escape. Control characters and
// FFFF also stay, although their four digits are well formed.
INSTANTIATE_TEST_SUITE_P(
    Escapes, JavaEscapeTest,
    ::testing::Values(EscapeCase{"Plain", "Order coffee", "Order coffee"},
                      EscapeCase{"Latin", "Ins\\u00e9rer un film", "Ins\xC3\xA9rer un film"},
                      EscapeCase{"UpperCaseHex", "Cha\\u00EEne", "Cha\xC3\xAEne"},
                      EscapeCase{"ThreeBytes", "\\u20ac 5 \\u2013 \\u4e2d",
                                 "\xE2\x82\xAC 5 \xE2\x80\x93 \xE4\xB8\xAD"},
                      EscapeCase{"SurrogatePair", "film \\uD83C\\uDFAC", "film \xF0\x9F\x8E\xAC"},
                      EscapeCase{"Adjacent", "\\u00e9\\u00e8", "\xC3\xA9\xC3\xA8"},
                      EscapeCase{"LoneHighSurrogate", "a \\uD800 b", "a \\uD800 b"},
                      EscapeCase{"HighSurrogateAtTheEnd", "a \\uD83C", "a \\uD83C"},
                      EscapeCase{"LoneLowSurrogate", "a \\uDC00 b", "a \\uDC00 b"},
                      EscapeCase{"ReversedPair", "\\uDFAC\\uD83C", "\\uDFAC\\uD83C"},
                      EscapeCase{"HighThenNonSurrogate", "\\uD83C\\u00e9", "\\uD83C\xC3\xA9"},
                      EscapeCase{"TooShort", "caf\\u00e", "caf\\u00e"},
                      EscapeCase{"NotHex", "caf\\u00g9", "caf\\u00g9"},
                      EscapeCase{"ControlCharacter", "\\u0000 and \\u0007", "\\u0000 and \\u0007"},
                      EscapeCase{"Noncharacter", "\\uFFFF", "\\uFFFF"},
                      EscapeCase{"BackslashAlone", "a\\b\\", "a\\b\\"},
                      EscapeCase{"UpperCaseU", "\\U00e9", "\\U00e9"}),
    [](const auto& info) { return std::string(info.param.title); });

struct ExporterCase {
  const char* title;
  const char* xml;
  // Empty when the header names no exporter.
  const char* exporter;
  bool javaEscapes;
};

void PrintTo(const ExporterCase& c, std::ostream* out) { *out << c.title; }

class ExporterNameTest : public ::testing::TestWithParam<ExporterCase> {};

TEST_P(ExporterNameTest, IsReadFromTheFilesOwnHeader) {
  model_tool::XmlTree tree;
  // Stops the test here on a parse error, since the root element is used next.
  ASSERT_TRUE(tree.Load(GetParam().xml).ok);
  const std::string exporter = model_tool::ExporterName(tree.DocumentElement());
  EXPECT_EQ(exporter, GetParam().exporter);
  // Fed with the name just read, not the expected one, so the two functions are tested as they
  // work together.
  EXPECT_EQ(model_tool::WritesJavaEscapes(exporter), GetParam().javaEscapes);
}

// The name may stand in an attribute of the documentation element, in a child of it, or in the XMI
// 1.x header. The shorter and the longer form of the name both switch decoding on, so a test for
// one exact string would not do. The last two documents have no documentation element, and the
// second of them has the model itself as its root; both must give an empty name and no decoding.
INSTANTIATE_TEST_SUITE_P(
    Headers, ExporterNameTest,
    ::testing::Values(
        ExporterCase{"Xmi2Attribute",
                     "<xmi:XMI xmlns:xmi='http://schema.omg.org/spec/XMI/2.1'>"
                     "<xmi:Documentation exporter='Visual Paradigm' exporterVersion='7.0.2'/>"
                     "</xmi:XMI>",
                     "Visual Paradigm", true},
        ExporterCase{"Xmi2Child",
                     "<xmi:XMI xmlns:xmi='http://www.omg.org/XMI'><xmi:Documentation>"
                     "<xmi:exporter>Visual Paradigm for UML</xmi:exporter></xmi:Documentation>"
                     "</xmi:XMI>",
                     "Visual Paradigm for UML", true},
        ExporterCase{"Xmi1Header",
                     "<XMI xmi.version='1.2'><XMI.header><XMI.documentation>"
                     "<XMI.exporter>Visual Paradigm for UML</XMI.exporter>"
                     "</XMI.documentation></XMI.header></XMI>",
                     "Visual Paradigm for UML", true},
        ExporterCase{"OtherExporter",
                     "<xmi:XMI xmlns:xmi='http://schema.omg.org/spec/XMI/2.1'>"
                     "<xmi:Documentation exporter='Enterprise Architect' exporterVersion='6.5'/>"
                     "</xmi:XMI>",
                     "Enterprise Architect", false},
        ExporterCase{"Umbrello",
                     "<XMI xmi.version='1.2'><XMI.header><XMI.documentation>"
                     "<XMI.exporter>umbrello uml modeller http://umbrello.kde.org</XMI.exporter>"
                     "</XMI.documentation></XMI.header></XMI>",
                     "umbrello uml modeller http://umbrello.kde.org", false},
        // The tool's name elsewhere (a model named after it, an extension) says nothing.
        ExporterCase{"NameOnlyInTheContent",
                     "<xmi:XMI xmlns:xmi='http://schema.omg.org/spec/XMI/2.1'>"
                     "<uml:Model xmlns:uml='http://schema.omg.org/spec/UML/2.0' "
                     "name='Visual Paradigm'/>"
                     "<xmi:Extension extender='Visual Paradigm'/></xmi:XMI>",
                     "", false},
        ExporterCase{"ModelWithoutWrapper",
                     "<uml:Model xmlns:uml='http://www.eclipse.org/uml2/5.0.0/UML' name='M'/>", "",
                     false}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
