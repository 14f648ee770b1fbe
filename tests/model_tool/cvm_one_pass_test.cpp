// The one-pass reader takes the usual .cvm files and builds exactly what the reader with the
// document tree builds; what it does not take, ReadCvm reads with the tree, to the same result.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "graph_difference.h"
#include "model_tool/cvm_one_pass_reader.h"
#include "model_tool/cvm_reader.h"
#include "model_tool/model_loader.h"

namespace {

using model_tool::ReadCvmWithDocumentTree;
using model_tool::TryReadCvmInOnePass;
using test_support::GraphDifference;

std::string Document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cvm version=\"1\" name=\"N\">\n" + body +
         "\n</cvm>\n";
}

TEST(CvmOnePass, TakesEveryExampleAndFixtureAndAgreesWithTheTree) {
  std::vector<std::filesystem::path> files;
  for (const char* dir : {UCP_EXAMPLES_DIR, UCP_CLI_FIXTURES_DIR})
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".cvm") files.push_back(entry.path());
  ASSERT_GE(files.size(), 6u);
  for (const auto& file : files) {
    const std::string text = model_tool::ReadModelFileBytes(file.string());
    const auto onePass = TryReadCvmInOnePass(text, file.string());
    ASSERT_TRUE(onePass.has_value()) << file << " was declined";
    EXPECT_EQ(GraphDifference(*onePass, ReadCvmWithDocumentTree(text, file.string())), "") << file;
  }
}

struct Shape {
  const char* name;
  std::string text;
  friend void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }
};

// Valid files of the plain shape, each stressing how one kind of text is read.
const Shape kTaken[] = {
    {"References",
     Document("<element metaclass=\"M&amp;N\" id=\"a&lt;b\" name=\"&#233;t&#xE9; &quot;q&quot; "
              "&apos;\" type=\"&gt;&#x1F600;\"/>")},
    {"LineEndsAndTabsInValues", Document("<element metaclass=\"M\" name=\"a\tb\nc\r\nd\re&#10;f\"/>")},
    {"ReferenceTexts",
     Document("<element metaclass=\"R\" id=\"t\"><roles><element metaclass=\"Role\">"
              "<base kind=\"1\" target=\"t\">  T &amp; more\r\n next\r</base>"
              "<subject target=\"x\">&#10;&#13;</subject><call/></element></roles></element>")},
    {"WhiteSpaceOnlyReferenceText",
     Document("<element metaclass=\"R\"><base> \n\t </base><call></call></element>")},
    {"CommentsEverywhereBetweenElements",
     "<!-- a --><cvm version=\"1\"><!-- b --><element metaclass=\"M\" id=\"m\"><!-- c -->"
     "<packages><!-- d --><ref id=\"m\"><!-- e --></ref></packages></element><!-- f --></cvm>"
     "<!-- g -->\n"},
    {"ByteOrderMarkSingleQuotesAndSpacedEquals",
     "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n"
     "<cvm version = '1' name='Q'><element metaclass = 'M' name ='x\"y'/></cvm>"},
    {"NoDeclarationAndTheNameFromTheFile", "<cvm version=\"1\"><element metaclass=\"M\"/></cvm>"},
    {"RefsForwardBackwardToItselfAndInActions",
     Document("<element metaclass=\"M\" id=\"root\"><ownedElements><ref id=\"later\"/>"
              "<element metaclass=\"C\" id=\"self\"><ownedElements><ref id=\"self\"/><ref "
              "id=\"root\"/></ownedElements></element><element metaclass=\"C\" id=\"later\"/>"
              "</ownedElements><steps><element metaclass=\"S\"><action><ref id=\"later\"/>"
              "</action></element><element metaclass=\"S\"><action><element "
              "metaclass=\"CallAction\"/></action></element></steps></element>")},
    {"WrittenAndDerivedQualifiedNames",
     Document("<element metaclass=\"M\" name=\"R\"><packages><element metaclass=\"P\" name=\"p\" "
              "qualifiedName=\"Other::p\"><packages><element metaclass=\"P\" "
              "name=\"q\"/></packages></element><element metaclass=\"P\"/></packages></element>")},
    {"Kinds",
     Document("<element metaclass=\"M\"><parameters><element metaclass=\"P\" kind=\"+7\"/>"
              "<element metaclass=\"P\" kind=\"-0\"/><element metaclass=\"P\" kind=\"007\"/>"
              "<element metaclass=\"P\" kind=\"-2147483648\"/></parameters>"
              "<call kind=\"2147483647\"/></element>")},
    {"EmptyListsAreWritten",
     Document("<element metaclass=\"M\"><ownedElements/><packages>\n</packages></element>")},
    {"ManyListsInAnyOrder",
     Document("<element metaclass=\"M\"><steps><element metaclass=\"A\"><messages/><roles>"
              "<element metaclass=\"B\"/></roles></element></steps><ownedElements><element "
              "metaclass=\"C\"/></ownedElements><lanes/></element>")},
};

class CvmOnePassTakes : public testing::TestWithParam<Shape> {};

TEST_P(CvmOnePassTakes, AndBuildsWhatTheTreeBuilds) {
  const Shape& shape = GetParam();
  const auto onePass = TryReadCvmInOnePass(shape.text, "dir/shape.v1.cvm");
  ASSERT_TRUE(onePass.has_value()) << "declined";
  EXPECT_EQ(GraphDifference(*onePass, ReadCvmWithDocumentTree(shape.text, "dir/shape.v1.cvm")), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CvmOnePassTakes, testing::ValuesIn(kTaken),
                         [](const auto& info) { return std::string(info.param.name); });

// Valid files outside the plain shape: declined, and read by the tree all the same.
const Shape kDeclined[] = {
    {"CdataInAReferenceText", Document("<element metaclass=\"R\"><base><![CDATA[<x>]]></base></element>")},
    {"CommentInAReferenceText", Document("<element metaclass=\"R\"><base>a<!-- c --> b</base></element>")},
    {"ProcessingInstruction", Document("<?style x?><element metaclass=\"M\"/>")},
    {"CharacterReferenceAsLayout", Document("&#32;<element metaclass=\"M\"/>")},
    {"ReferenceTextEndingInAnotherTag", Document("<element metaclass=\"R\"><base>x<\xC3" "base></element>")},
    {"DeclarationWithoutEncodingAfterStandalone",
     "<?xml version=\"1.0\" standalone=\"no\" encoding=\"UTF-8\"?><cvm version=\"1\"><element "
     "metaclass=\"M\"/></cvm>"},
};

class CvmOnePassDeclines : public testing::TestWithParam<Shape> {};

TEST_P(CvmOnePassDeclines, AndTheTreeReadsIt) {
  const Shape& shape = GetParam();
  EXPECT_FALSE(TryReadCvmInOnePass(shape.text, "shape.cvm").has_value());
  try {
    EXPECT_EQ(GraphDifference(model_tool::ReadCvm(shape.text, "shape.cvm"),
                              ReadCvmWithDocumentTree(shape.text, "shape.cvm")),
              "");
  } catch (const std::exception& error) {
    // Only the tree reader decides whether such a file is valid; both paths must agree.
    EXPECT_THROW(ReadCvmWithDocumentTree(shape.text, "shape.cvm"), std::exception) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CvmOnePassDeclines, testing::ValuesIn(kDeclined),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
