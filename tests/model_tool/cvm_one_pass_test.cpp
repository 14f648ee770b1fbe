// The one-pass reader takes the usual .cvm files and builds exactly what the reader with the
// document tree builds; what it does not take, ReadCvm reads with the tree, to the same result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "graph_difference.h"
#include "model_tool/formats/cvm/cvm_one_pass_reader.h"
#include "model_tool/formats/cvm/cvm_reader.h"
#include "model_tool/formats/cvm/cvm_tree_reader.h"
#include "model_tool/formats/model_loader.h"

namespace {

using model_tool::ReadCvmWithDocumentTree;
using model_tool::TryReadCvmInOnePass;
using test_support::GraphDifference;

// Wraps body in an XML declaration and a cvm element, so that a test writes only the elements it
// is about. The name attribute is always written here; a test of the name taken from the file must
// spell out its own cvm element.
std::string Document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cvm version=\"1\" name=\"N\">\n" + body +
         "\n</cvm>\n";
}

// Reads text as it would come in from a file, in pieces of the given sizes in turn, through a
// window of windowBytes; failAfter bytes, the pieces fail.
std::optional<model_tool::ModelGraph> ReadInPieces(const std::string& text, std::size_t windowBytes,
                                                   std::vector<std::size_t> pieceSizes,
                                                   std::size_t failAfter = SIZE_MAX,
                                                   const std::string& fileName = "dir/pieces.cvm") {
  // Both counters are captured by reference and live on this stack frame, so pieces can only be
  // used during the call that it is passed to below.
  std::size_t at = 0;
  std::size_t turn = 0;
  const model_tool::TextPieces pieces = [&](char* into,
                                            std::size_t room) -> std::optional<std::size_t> {
    // An empty optional reports a failed read, while a size of 0 reports the end of the text. The
    // limit is checked before a piece is handed out, so the piece that crosses it still arrives
    // whole: with pieces of 100 and failAfter 250, three pieces come in and the fourth call fails.
    if (at >= failAfter) return std::nullopt;
    // The sizes are used in rotation: {3, 1, 700} gives 3, 1, 700, 3 and so on, each cut down to
    // the room offered and to what is left. SIZE_MAX therefore means as much as fits. The list
    // must not be empty, and a size of 0 would look like the end of the text.
    const std::size_t size =
        std::min({room, pieceSizes[turn++ % pieceSizes.size()], text.size() - at});
    text.copy(into, size, at);
    at += size;
    return size;
  };
  return TryReadCvmInOnePass(pieces, fileName, windowBytes);
}

// A model of a few hundred kilobytes in the shape generated and written files take: nested
// packages, classes with operations and parameters, use cases whose collaborations refer to
// them, comments and CR LF line ends between elements.
std::string LongDocument() {
  // Each package brings 20 elements: itself, four classes with an operation and a parameter each,
  // and seven in its use case. With the model that makes 150 * 20 + 1 = 3001 elements.
  std::string body = "<element metaclass=\"Model\" id=\"m\" name=\"M\"><packages>\r\n";
  for (int p = 0; p < 150; ++p) {
    const std::string n = std::to_string(p);
    // The escaped ampersand makes the reader decode a value in each package: package 7 is named
    // "P&7".
    body += "  <!-- package " + n + " -->\r\n  <element metaclass=\"Package\" id=\"p" + n +
            "\" name=\"P&amp;" + n + "\"><ownedElements>\r\n";
    for (int c = 0; c < 4; ++c) {
      // Ids carry both numbers, as in c7_0 and o7_1, so they stay unique over the whole document
      // and the use case below can name its targets from n alone.
      const std::string id = n + "_" + std::to_string(c);
      body += "    <element metaclass=\"Class\" id=\"c" + id + "\" name=\"C" + id +
              "\"><operations><element metaclass=\"Operation\" id=\"o" + id +
              "\" name=\"run\"><parameters><element metaclass=\"Parameter\" name=\"x\" "
              "kind=\"1\" type=\"Date\"/></parameters></element></operations></element>\r\n";
    }
    // The three targets c<n>_0, o<n>_1 and c<n>_2 are ids written by the loop above, so each leads
    // to an element of the same package. Between them they cover a base reference, a call and an
    // action that is a ref to an element listed elsewhere.
    body += "    <element metaclass=\"UseCase\" id=\"u" + n +
            "\" name=\"U\"><behaviours>"
            "<element metaclass=\"Collaboration\"><roles><element metaclass=\"Role\"><base "
            "kind=\"1\" target=\"c" +
            n + "_0\">C &lt;" + n +
            "&gt;</base></element></roles>"
            "<interactions><element metaclass=\"Interaction\"><messages><element "
            "metaclass=\"Message\"><action><element metaclass=\"CallAction\"><call kind=\"1\" "
            "target=\"o" +
            n +
            "_1\">run</call></element></action></element><element "
            "metaclass=\"Message\"><action><ref id=\"c" +
            n +
            "_2\"/></action></element>"
            "</messages></element></interactions></element></behaviours></element>\r\n";
    body += "  </ownedElements></element>\r\n";
  }
  return Document(body + "</packages></element>");
}

TEST(CvmOnePass, TakesEveryExampleAndFixtureAndAgreesWithTheTree) {
  std::vector<std::filesystem::path> files;
  for (const char* dir : {UCP_EXAMPLES_DIR, UCP_CLI_FIXTURES_DIR})
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".cvm") files.push_back(entry.path());
  // Keeps the loop from passing on nothing when a directory holds no models.
  ASSERT_GE(files.size(), 6u);
  for (const auto& file : files) {
    const std::string text = model_tool::ReadModelFileBytes(file.string());
    const auto onePass = TryReadCvmInOnePass(text, file.string());
    // ASSERT, since the optional is dereferenced in the next line; a declined file would leave it
    // empty.
    ASSERT_TRUE(onePass.has_value()) << file << " was declined";
    // Both readers get the same path, because a file without a name attribute on its cvm element
    // takes the model's name from it.
    EXPECT_EQ(GraphDifference(*onePass, ReadCvmWithDocumentTree(text, file.string())), "") << file;
    // The uneven sizes cut the text at places that have nothing to do with its markup, so tags,
    // names and character references may be split between two pieces. SIZE_MAX is the default for
    // failAfter, written out only to reach the file name after it.
    const auto inPieces = ReadInPieces(text, 4096, {3, 1, 700}, SIZE_MAX, file.string());
    ASSERT_TRUE(inPieces.has_value()) << file << " was declined in pieces";
    // Comparing with the one-pass graph is enough here, as that graph was compared with the tree's
    // above.
    EXPECT_EQ(GraphDifference(*inPieces, *onePass), "") << file;
  }
}

TEST(CvmOnePass, ReadsALongFileThroughASmallWindowAsItReadsItWhole) {
  // The blanks after the root element take up nearly five windows of 4096 bytes, so the reader has
  // to pass over trailing layout through several refills and still accept the comment behind it.
  const std::string text = LongDocument() + std::string(20000, ' ') + "<!-- the end -->\n";
  // More than 204800 bytes, so the window must be refilled many times and no run can pass by
  // holding the whole text at once.
  ASSERT_GT(text.size(), 50 * 4096u);
  const auto whole = TryReadCvmInOnePass(text, "dir/pieces.cvm");
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(GraphDifference(*whole, ReadCvmWithDocumentTree(text, "dir/pieces.cvm")), "");
  // The rhythms are: as much as the window has room for, one byte at a time, a mix of tiny and
  // window-sized pieces, and an even 1000 bytes that does not divide the window size.
  for (const std::vector<std::size_t>& pieces :
       {std::vector<std::size_t>{SIZE_MAX}, {1}, {7, 4096, 13}, {1000}}) {
    const auto inPieces = ReadInPieces(text, 4096, pieces);
    ASSERT_TRUE(inPieces.has_value()) << "declined in pieces of " << pieces.front();
    EXPECT_EQ(GraphDifference(*inPieces, *whole), "") << "in pieces of " << pieces.front();
  }
}

TEST(CvmOnePass, DeclinesThroughAWindowWhatDoesNotFitOrCannotBeReadOn) {
  // Longer than the 4096-byte window but well within the 32768 bytes used for comparison.
  const std::string longText(5000, 'x');
  const std::string longReference =
      Document("<element metaclass=\"R\"><base>" + longText + "</base></element>");
  EXPECT_FALSE(ReadInPieces(longReference, 4096, {SIZE_MAX}).has_value());
  // The same document is taken with a larger window, which shows that the refusal above comes from
  // the length of the text and not from its shape.
  EXPECT_TRUE(ReadInPieces(longReference, 32768, {SIZE_MAX}).has_value());
  // The limit holds for an attribute value just as for the text of a reference.
  const std::string longName = Document("<element metaclass=\"R\" name=\"" + longText + "\"/>");
  EXPECT_FALSE(ReadInPieces(longName, 4096, {SIZE_MAX}).has_value());

  const std::string text = LongDocument();
  // When the pieces fail half way, the result must be empty and not a graph of the elements read
  // so far.
  EXPECT_FALSE(ReadInPieces(text, 4096, {100}, text.size() / 2).has_value());
  // XML allows no text after the root element. The stray x comes behind more blanks than the
  // window holds, so the reader has to check the input to its very end before it returns a graph.
  EXPECT_FALSE(ReadInPieces(text + std::string(10000, ' ') + "x", 4096, {SIZE_MAX}).has_value());
}

// Through the loader a file that does not fit the window is read whole, to the same graph.
TEST(CvmOnePass, TheLoaderReadsWholeWhatDoesNotFitItsWindow) {
  // The name alone is as long as the loader's default window, so together with its tag it cannot
  // fit, whatever value that constant has.
  const std::string text = Document("<element metaclass=\"M\" name=\"" +
                                    std::string(model_tool::kDefaultReadWindowBytes, 'n') + "\"/>");
  // The process id keeps test processes that run at the same time from writing to each other's
  // file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ucp-window-" + std::to_string(getpid()) + ".cvm");
  // The stream is a temporary that is closed at the end of this statement, so the text is on file
  // before the loader opens it. Binary mode keeps the bytes as they are.
  std::ofstream(path, std::ios::binary) << text;
  const model_tool::ModelGraph loaded = model_tool::LoadModelFile(path.string());
  // The graph is already in memory, so the file can go before the comparison; below, the path
  // serves only as a name.
  std::filesystem::remove(path);
  EXPECT_EQ(GraphDifference(loaded, ReadCvmWithDocumentTree(text, path.string())), "");
}

struct Shape {
  // Becomes the name of the test as it stands, so it must be unique within its table and made of
  // letters, digits and underscores.
  const char* name;
  std::string text;
  // GoogleTest finds this overload by argument-dependent lookup and prints the name for a failing
  // case instead of the bytes of the struct.
  friend void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }
};

// Valid files of the plain shape, each stressing how one kind of text is read.
const Shape kTaken[] = {
    {"References",
     Document("<element metaclass=\"M&amp;N\" id=\"a&lt;b\" name=\"&#233;t&#xE9; &quot;q&quot; "
              "&apos;\" type=\"&gt;&#x1F600;\"/>")},
    {"LineEndsAndTabsInValues",
     Document("<element metaclass=\"M\" name=\"a\tb\nc\r\nd\re&#10;f\"/>")},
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
  // The directory and the second dot in the path matter to the two texts in the table that have no
  // name attribute on cvm: their model name is derived from this path, and both readers must cut
  // it alike.
  const auto onePass = TryReadCvmInOnePass(shape.text, "dir/shape.v1.cvm");
  ASSERT_TRUE(onePass.has_value()) << "declined";
  EXPECT_EQ(GraphDifference(*onePass, ReadCvmWithDocumentTree(shape.text, "dir/shape.v1.cvm")), "");
  // A byte at a time, as a file may come in.
  const auto inPieces = ReadInPieces(shape.text, 4096, {1}, SIZE_MAX, "dir/shape.v1.cvm");
  ASSERT_TRUE(inPieces.has_value()) << "declined in pieces";
  EXPECT_EQ(GraphDifference(*inPieces, *onePass), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CvmOnePassTakes, testing::ValuesIn(kTaken),
                         [](const auto& info) { return std::string(info.param.name); });

// Valid files outside the plain shape: declined, and read by the tree all the same.
const Shape kDeclined[] = {
    {"CdataInAReferenceText",
     Document("<element metaclass=\"R\"><base><![CDATA[<x>]]></base></element>")},
    {"CommentInAReferenceText",
     Document("<element metaclass=\"R\"><base>a<!-- c --> b</base></element>")},
    {"ProcessingInstruction", Document("<?style x?><element metaclass=\"M\"/>")},
    {"CharacterReferenceAsLayout", Document("&#32;<element metaclass=\"M\"/>")},
    {"ReferenceTextEndingInAnotherTag", Document("<element metaclass=\"R\"><base>x<\xC3"
                                                 "base></element>")},
    {"DeclarationWithoutEncodingAfterStandalone",
     "<?xml version=\"1.0\" standalone=\"no\" encoding=\"UTF-8\"?><cvm version=\"1\"><element "
     "metaclass=\"M\"/></cvm>"},
};

class CvmOnePassDeclines : public testing::TestWithParam<Shape> {};

TEST_P(CvmOnePassDeclines, AndTheTreeReadsIt) {
  const Shape& shape = GetParam();
  // Checked on its own, because the comparison below would also hold if the one-pass reader had
  // taken the text.
  EXPECT_FALSE(TryReadCvmInOnePass(shape.text, "shape.cvm").has_value());
  try {
    // ReadCvm has to come to the tree reader's graph. If it throws instead, the handler runs the
    // tree reader again and expects an exception there too, so an error raised by ReadCvm alone
    // fails the test.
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

// ReadCvm over the pieces of a file: the whole text is asked for once when the one-pass reader
// declines and never when it takes the file; either way the result is the tree reader's.
struct PiecesCase {
  const char* name;
  std::string text;
  // How often ReadCvm is expected to call for the whole text: 0 when the pieces suffice, 1 when it
  // has to fall back.
  int wholeReads;
};

const PiecesCase kPiecesCases[] = {
    {"PlainShape", LongDocument(), 0},
    {"DeclinedShape", Document("<element metaclass=\"R\"><base><![CDATA[<x>]]></base></element>"),
     1},
    {"TooLongForTheWindow",
     Document("<element metaclass=\"R\" name=\"" + std::string(5000, 'x') + "\"/>"), 1},
    {"Faulty", Document("<element/>"), 1},
};

TEST(CvmReadInPieces, ReadsTheWholeTextOnlyWhenTheOnePassReaderDeclines) {
  for (const PiecesCase& test : kPiecesCases) {
    SCOPED_TRACE(test.name);
    std::size_t at = 0;
    const model_tool::TextPieces pieces = [&](char* into,
                                              std::size_t room) -> std::optional<std::size_t> {
      // copy returns the number of characters copied, which is cut to what is left. Once at equals
      // the size of the text it returns 0, the sign for the end; at never goes beyond the size,
      // where copy would throw.
      const std::size_t size = test.text.copy(into, std::min<std::size_t>(room, 1000), at);
      at += size;
      return size;
    };
    // Counted inside the callback, so a second request for the text would show as 2 and fail the
    // comparison at the end of the loop.
    int wholeReads = 0;
    const auto wholeText = [&] {
      ++wholeReads;
      return test.text;
    };
    std::string treeMessage;
    // Stays empty when the tree reader refuses the text; treeMessage then holds the reason. The
    // tree reader runs first so that either outcome can be compared with that of ReadCvm.
    std::optional<model_tool::ModelGraph> tree;
    try {
      tree = ReadCvmWithDocumentTree(test.text, "dir/pieces.cvm");
    } catch (const std::exception& error) {
      treeMessage = error.what();
    }
    try {
      // With 4096 bytes the long document passes, since none of its single texts comes near that
      // length, while the name of 5000 characters does not.
      const model_tool::ModelGraph read =
          model_tool::ReadCvm(pieces, 4096, wholeText, "dir/pieces.cvm");
      // A graph where the tree reader threw is a failure, and the tree has to be there before it
      // is dereferenced below.
      ASSERT_TRUE(tree.has_value()) << "read what the tree reader refuses: " << treeMessage;
      EXPECT_EQ(GraphDifference(read, *tree), "");
    } catch (const std::exception& error) {
      // The caller must see the tree reader's own message. If the tree reader took the text,
      // treeMessage is empty and the message of the exception caught here will not match it.
      EXPECT_EQ(error.what(), treeMessage);
    }
    // Stands after the try block so that the count is checked for refused texts as well.
    EXPECT_EQ(wholeReads, test.wholeReads);
  }
}

}  // namespace
