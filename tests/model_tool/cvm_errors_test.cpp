// Every way a .cvm file can break the format, each with the one message that refuses it: the
// file, the line and column of the fault, and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "model_tool/formats/cvm/cvm_one_pass_reader.h"
#include "model_tool/formats/cvm/cvm_reader.h"
#include "model_tool/formats/load_error.h"

namespace {

// One row of the table below: a text and the complete message it must be refused with. The text is
// owned by a std::string because many rows get theirs from InModel, whose result is a temporary; a
// pointer into it would dangle once the table is built.
struct BadFile {
  // Becomes the last part of the test's name, so googletest needs it to be unique in the table and
  // made of letters, digits and underscores only.
  const char* name;
  // Built from a C string in the rows that don't use InModel, so it would end at the first zero
  // byte. The rows about NUL write it as a character reference instead.
  std::string text;
  // Compared in full with the error's what(), so a change of wording or position in the reader
  // needs the same change here. It begins with the file name that the test hands to the reader.
  const char* message;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of BadFile. Without it a failure would show the raw bytes of the struct instead of the row's
// name.
void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

// Most cases wrap one element line in a valid document: the line is line 2 of the file.
std::string InModel(const std::string& line) {
  return "<cvm version=\"1\">\n" + line + "\n</cvm>\n";
}

const BadFile kBadFiles[] = {
    // Not well-formed XML.
    {"Empty", "", "bad.cvm:1:1: not well-formed XML: no root element"},
    {"Unclosed", "<cvm version=\"1\">\n<element metaclass=\"M\">\n</cvm>",
     "bad.cvm:3:3: not well-formed XML: end tag does not match the open element"},
    {"Truncated", "<cvm version=\"1\"><element metaclass=\"M\"",
     "bad.cvm:1:39: not well-formed XML: bad start tag"},
    {"UnquotedAttribute", "<cvm version=1><element metaclass=\"M\"/></cvm>",
     "bad.cvm:1:14: not well-formed XML: bad attribute"},
    {"SecondRoot", "<cvm version=\"1\"><element metaclass=\"M\"/></cvm>\n<cvm/>",
     "bad.cvm:2:1: not well-formed XML: a second root element"},
    {"TextAfterRoot", "<cvm version=\"1\"><element metaclass=\"M\"/></cvm>\n  trailing",
     "bad.cvm:2:3: not well-formed XML: text outside the root element"},
    {"AttributeTwice", InModel("<element metaclass=\"M\" name=\"a\" name=\"b\"/>"),
     "bad.cvm:2:33: not well-formed XML: attribute 'name' written twice"},
    {"UnknownEntity", InModel("<element metaclass=\"M\" name=\"caf&eacute;\"/>"),
     "bad.cvm:2:33: not well-formed XML: unknown entity '&eacute;' (only &amp; &lt; &gt; &quot; "
     "&apos; and character references exist)"},
    {"BareAmpersand", InModel("<element metaclass=\"M\"><call>a & b</call></element>"),
     "bad.cvm:2:32: not well-formed XML: '&' that begins no entity or character reference (write "
     "&amp;)"},
    {"NulReference", InModel("<element metaclass=\"M\" name=\"a&#0;b\"/>"),
     "bad.cvm:2:31: not well-formed XML: '&#0;' is no XML character"},
    {"NulReferenceInHexadecimal", InModel("<element metaclass=\"M\" name=\"a&#x0000;b\"/>"),
     "bad.cvm:2:31: not well-formed XML: '&#x0000;' is no XML character"},
    {"NulReferenceInText", InModel("<element metaclass=\"M\"><call>a&#0;b</call></element>"),
     "bad.cvm:2:31: not well-formed XML: '&#0;' is no XML character"},
    {"ControlCharacter", InModel("<element metaclass=\"M\" name=\"a\x01\"/>"),
     "bad.cvm:2:31: not well-formed XML: the control character '\\x01' is not allowed"},
    {"NotUtf8", InModel("<element metaclass=\"M\" name=\"caf\xE9\"/>"),
     "bad.cvm:2:33: the file is not valid UTF-8 text (a .cvm file is UTF-8)"},
    {"NonCharacter", InModel("<element metaclass=\"M\" name=\"\xEF\xBF\xBE\"/>"),
     "bad.cvm:2:30: not well-formed XML: the character U+FFFE is not allowed"},
    {"EncodedSurrogate", InModel("<element metaclass=\"M\" name=\"\xED\xA0\x80\"/>"),
     "bad.cvm:2:30: the file is not valid UTF-8 text (a .cvm file is UTF-8)"},
    {"LessThanInAttribute", InModel("<element metaclass=\"M\" name=\"a<b\"/>"),
     "bad.cvm:2:31: not well-formed XML: '<' in an attribute value (write &lt;)"},
    {"OtherEncoding",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<cvm version=\"1\"><element "
     "metaclass=\"M\"/></cvm>",
     "bad.cvm:1:21: the encoding 'ISO-8859-1' is not supported; a .cvm file is UTF-8"},
    // Places: columns count characters, not bytes; CR LF and a lone CR end a line; a
    // byte-order mark is no character.
    {"ColumnAfterUtf8", InModel("<element metaclass=\"Caf\xC3\xA9 \xE2\x82\xAC\" extra=\"1\"/>"),
     "bad.cvm:2:29: unknown attribute 'extra' of <element>"},
    {"CrLfAndCrLines", "<cvm version=\"1\">\r\n<element metaclass=\"M\">\r\r<x/></element></cvm>",
     "bad.cvm:4:1: unknown child 'x' of <element>"},
    {"ByteOrderMark", "\xEF\xBB\xBF<cvm version=\"2\"><element metaclass=\"M\"/></cvm>",
     "bad.cvm:1:6: version '2' is not supported (this tool reads version 1)"},
    // A DTD, with or without entities of its own.
    {"Doctype", "<!DOCTYPE cvm>\n<cvm version=\"1\"><element metaclass=\"M\"/></cvm>",
     "bad.cvm:1:1: a document type declaration (<!DOCTYPE ...>) is not allowed"},
    {"DoctypeWithEntity",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE cvm [<!ENTITY e \"x\">]>\n<cvm version=\"1\"><element "
     "metaclass=\"M\" name=\"&e;\"/></cvm>",
     "bad.cvm:2:1: a document type declaration (<!DOCTYPE ...>) is not allowed"},
    // The root <cvm>.
    {"RootNotCvm", "<?xml version=\"1.0\"?>\n<model version=\"1\"/>",
     "bad.cvm:2:1: the root element is 'model', not <cvm>"},
    {"NoVersion", "<cvm name=\"x\"><element metaclass=\"M\"/></cvm>",
     "bad.cvm:1:1: <cvm> without version"},
    {"VersionTwo", "<cvm name=\"x\" version=\"2\"><element metaclass=\"M\"/></cvm>",
     "bad.cvm:1:15: version '2' is not supported (this tool reads version 1)"},
    {"VersionOnePointZero", "<cvm version=\"1.0\"><element metaclass=\"M\"/></cvm>",
     "bad.cvm:1:6: version '1.0' is not supported (this tool reads version 1)"},
    {"UnknownCvmAttribute", "<cvm version=\"1\" xmlns=\"urn:x\"><element metaclass=\"M\"/></cvm>",
     "bad.cvm:1:18: unknown attribute 'xmlns' of <cvm>"},
    {"NoElement", "<cvm version=\"1\">\n  <!-- empty -->\n</cvm>",
     "bad.cvm:1:1: <cvm> holds no <element>"},
    {"TwoElements", InModel("<element metaclass=\"M\"/><element metaclass=\"M\"/>"),
     "bad.cvm:2:25: a second <element> in <cvm>, which holds exactly one"},
    {"OtherChildOfCvm", InModel("<package/>"), "bad.cvm:2:1: unknown child 'package' of <cvm>"},
    {"TextInCvm", InModel("  words <element metaclass=\"M\"/>"),
     "bad.cvm:2:3: text in <cvm>, which holds only its <element>"},
    // <element>.
    {"NoMetaclass", InModel("<element name=\"x\"/>"), "bad.cvm:2:1: <element> without metaclass"},
    {"IdTwice",
     "<cvm version=\"1\">\n<element metaclass=\"M\" id=\"a\">\n<ownedElements>\n  <element "
     "metaclass=\"C\"  id=\"a\"/>\n</ownedElements>\n</element>\n</cvm>",
     "bad.cvm:4:27: the id 'a' is written twice; first at line 2, column 24"},
    {"IdWithHash", InModel("<element metaclass=\"M\" id=\"#1\"/>"),
     "bad.cvm:2:24: the id '#1' begins with '#', which is kept for ids the tool assigns"},
    {"RefToNothing",
     InModel("<element metaclass=\"M\"><packages><ref id=\"gone\"/></packages></element>"),
     "bad.cvm:2:39: <ref> to 'gone', but no element has that id"},
    {"RefToAssignedIdOutOfRange",
     InModel("<element metaclass=\"M\"><packages><ref  id=\"#2\"/></packages></element>"),
     "bad.cvm:2:40: <ref> to '#2', but no element has that id"},
    {"RefWithoutId", InModel("<element metaclass=\"M\"><packages><ref/></packages></element>"),
     "bad.cvm:2:34: <ref> without id"},
    {"UnknownElementAttribute", InModel("<element metaclass=\"M\" Name=\"x\"/>"),
     "bad.cvm:2:24: unknown attribute 'Name' of <element>"},
    {"UnknownListAttribute", InModel("<element metaclass=\"M\"><packages order=\"1\"/></element>"),
     "bad.cvm:2:34: unknown attribute 'order' of <packages>"},
    {"UnknownReferenceAttribute",
     InModel("<element metaclass=\"M\"><base kind=\"1\" id=\"x\"/></element>"),
     "bad.cvm:2:39: unknown attribute 'id' of <base>"},
    {"UnknownRefAttribute",
     InModel(
         "<element metaclass=\"M\" id=\"m\"><roles><ref id=\"m\" kind=\"1\"/></roles></element>"),
     "bad.cvm:2:50: unknown attribute 'kind' of <ref>"},
    {"UnknownActionAttribute",
     InModel(
         "<element metaclass=\"M\" id=\"m\"><action kind=\"1\"><ref id=\"m\"/></action></element>"),
     "bad.cvm:2:39: unknown attribute 'kind' of <action>"},
    {"UnknownChild", InModel("<element metaclass=\"M\"><children/></element>"),
     "bad.cvm:2:24: unknown child 'children' of <element>"},
    {"ListNamedInOtherCase", InModel("<element metaclass=\"M\"><OwnedElements/></element>"),
     "bad.cvm:2:24: unknown child 'OwnedElements' of <element>"},
    {"UnknownListItem",
     InModel("<element metaclass=\"M\"><packages><package/></packages></element>"),
     "bad.cvm:2:34: unknown child 'package' of <packages>"},
    {"ElementInReference",
     InModel("<element metaclass=\"M\"><call>x<element metaclass=\"C\"/></call></element>"),
     "bad.cvm:2:31: unknown child 'element' of <call>"},
    {"ElementInRef",
     InModel(
         "<element metaclass=\"M\" id=\"m\"><roles><ref id=\"m\"><element metaclass=\"C\"/></ref>"
         "</roles></element>"),
     "bad.cvm:2:50: unknown child 'element' of <ref>"},
    {"UnknownActionItem", InModel("<element metaclass=\"M\"><action><call/></action></element>"),
     "bad.cvm:2:32: unknown child 'call' of <action>"},
    {"ListTwice",
     "<cvm version=\"1\">\n<element metaclass=\"M\">\n  <roles/>\n  <packages/>\n  "
     "<roles/>\n</element>\n</cvm>",
     "bad.cvm:5:3: <roles> written twice in one <element>; first at line 3, column 3"},
    {"ReferenceTwice",
     InModel("<element metaclass=\"M\"><base/><subject/><base kind=\"1\"/></element>"),
     "bad.cvm:2:41: <base> written twice in one <element>; first at line 2, column 24"},
    {"ActionTwice",
     InModel("<element metaclass=\"M\" id=\"m\"><action><ref id=\"m\"/></action><action><ref "
             "id=\"m\"/></action></element>"),
     "bad.cvm:2:61: <action> written twice in one <element>; first at line 2, column 31"},
    {"EmptyAction", InModel("<element metaclass=\"M\"><action> </action></element>"),
     "bad.cvm:2:24: <action> holds no item; it holds exactly one <element> or <ref>"},
    {"ActionWithTwoItems",
     InModel("<element metaclass=\"M\" id=\"m\"><action><ref id=\"m\"/><element "
             "metaclass=\"C\"/></action></element>"),
     "bad.cvm:2:52: <action> holds more than one item; it holds exactly one <element> or <ref>"},
    {"TextInElement", InModel("<element metaclass=\"M\">Hello</element>"),
     "bad.cvm:2:24: text in <element>, where only its lists, references and <action> belong"},
    {"TextInList", InModel("<element metaclass=\"M\"><packages>\n  none\n</packages></element>"),
     "bad.cvm:3:3: text in <packages>, where only <element> and <ref> belong"},
    {"CdataInList",
     InModel("<element metaclass=\"M\"><packages><![CDATA[x]]></packages></element>"),
     "bad.cvm:2:34: text in <packages>, where only <element> and <ref> belong"},
    {"TextInAction", InModel("<element metaclass=\"M\"><action>call it</action></element>"),
     "bad.cvm:2:32: text in <action>, where only one <element> or <ref> belongs"},
    {"TextInRef",
     InModel("<element metaclass=\"M\" id=\"m\"><roles><ref id=\"m\">m</ref></roles></element>"),
     "bad.cvm:2:50: text in <ref>, which holds nothing"},
};

// Holds no state; it only ties the parameter type to the suite, so that each row runs as a test of
// its own and one failing row doesn't hide the others.
class CvmErrors : public testing::TestWithParam<BadFile> {};

// Gives the same text to both readers, which refuse in different ways: the one-pass reader returns
// an empty result without a reason, and the tree reader throws the LoadError that carries the
// message.
TEST_P(CvmErrors, RefusesTheFileWithOneLocatedMessage) {
  const BadFile& file = GetParam();
  // A faulty file is never taken by the one-pass reader; the tree reader explains it.
  EXPECT_FALSE(model_tool::TryReadCvmInOnePass(file.text, "bad.cvm").has_value());
  // Only LoadError is caught. An exception of another type leaves the test body and googletest
  // reports it as a failure, so a row can't pass by failing in the wrong way.
  try {
    // The name is just a label for the messages; the content comes from the string, and the test
    // writes no file.
    model_tool::ReadCvm(file.text, "bad.cvm");
    // Reached only when the reader returns normally. Without it a faulty text that loads would
    // pass, since the expectations are all in the handler.
    FAIL() << "loaded without error";
  } catch (const model_tool::LoadError& error) {
    // The std::string makes this a comparison of characters; two const char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(error.what()), file.message);
    // The error also keeps the file name by itself, apart from the copy at the front of the
    // message.
    EXPECT_EQ(error.File(), "bad.cvm");
  }
}

// ValuesIn takes the whole array, so a new row becomes a test with no other change. The first one
// is called Table/CvmErrors.RefusesTheFileWithOneLocatedMessage/Empty.
INSTANTIATE_TEST_SUITE_P(Table, CvmErrors, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) {
                           // Without this function the tests would be numbered by row, and
                           // inserting a row would rename those after it.
                           return info.param.name;
                         });

// A kind is a 32-bit signed integer in decimal and nothing else, on a parameter and on a
// reference alike.
class CvmBadKinds : public testing::TestWithParam<const char*> {};

// The values include the nearest ones outside the range, 2147483648 and -2147483649, and one too
// long for 64 bits as well. These tests have no name function and go by index, so AreRefused/4 is
// 2147483648; adding values at the end keeps the existing names.
TEST_P(CvmBadKinds, AreRefused) {
  // A std::string is needed for the concatenations below, as two C strings can't be joined with +.
  const std::string kind = GetParam();
  // The message must repeat the value exactly as written, so the spaces of " 1" and "1 " have to
  // appear between the quotes, untrimmed.
  const std::string quoted = "'" + kind + "'";
  // The 23 characters before kind are the same for every value, so the fault is always at column
  // 24.
  const std::string onParameter = InModel("<element metaclass=\"P\" kind=\"" + kind + "\"/>");
  // Here kind follows another attribute: <base starts at column 24, target at 30 and kind at 41.
  // The expected place is thus the attribute, not the element that holds it.
  const std::string onReference =
      InModel("<element metaclass=\"R\"><base target=\"t\" kind=\"" + kind + "\"/></element>");
  // The return type is spelled out because both returns give a C string. A deduced const char*
  // would point into the error's text after the handler has ended; std::string copies it in time.
  const auto messageOf = [](const std::string& text) -> std::string {
    // An ASSERT macro would not compile here, since it returns without a value from a function
    // that must return a string.
    EXPECT_FALSE(model_tool::TryReadCvmInOnePass(text, "k.cvm").has_value());
    try {
      model_tool::ReadCvm(text, "k.cvm");
    } catch (const model_tool::LoadError& error) {
      return error.what();
    }
    // Matches neither expected message, so an accepted kind fails the comparison and the output
    // shows that the text loaded.
    return "loaded";
  };
  EXPECT_EQ(messageOf(onParameter), "k.cvm:2:24: kind " + quoted + " is not a 32-bit integer");
  // Apart from the column, the wording is the same as for the parameter.
  EXPECT_EQ(messageOf(onReference), "k.cvm:2:41: kind " + quoted + " is not a 32-bit integer");
}

INSTANTIATE_TEST_SUITE_P(Table, CvmBadKinds,
                         testing::Values("", "1.0", " 1", "1 ", "2147483648", "-2147483649",
                                         "99999999999999999999", "1x", "0x10", "+-1", "-+1", "+",
                                         "-", "one", "\xEF\xBC\x91"));

}  // namespace
