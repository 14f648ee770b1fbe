// A large text is read in parts side by side: into the tree a whole pass and pugixml give, or,
// where a part was cut in a comment, whole again; one that is not well-formed is left to pugixml.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#include "model_tool/formats/xmi/xml_tree.h"
#include "xml_tree_difference.h"

namespace {

using model_tool::XmlLoadResult;
using model_tool::XmlTree;

// A document of at least bytes bytes in the shapes the one pass reads: nesting from shallow to a
// hundred deep (so that parts begin and end deep inside elements and with end tags), attributes
// with references, texts with line ends and references, mixed content, comments, empty elements.
class LargeText {
 public:
  explicit LargeText(std::uint32_t seed) : random_(seed) {}

  std::string Make(std::size_t bytes) {
    text_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made for the test -->\n";
    text_ += "<xmi:XMI xmi:version=\"2.1\" xmlns:xmi=\"http://www.omg.org/XMI\">";
    while (text_.size() < bytes) Element(1, random_() % 4 == 0 ? 100 : 8);
    text_ += "\n</xmi:XMI>\n<!-- the end -->\n";
    return text_;
  }

 private:
  void Indent(int depth) {
    text_ += '\n';
    text_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  void Element(int depth, int deepest) {
    static const char* const kNames[] = {"packagedElement", "uml:Model", "ownedOperation", "x",
                                         "ownedParameter"};
    const std::string name = kNames[random_() % 5];
    Indent(depth);
    text_ += '<' + name;
    for (std::uint32_t a = random_() % 4; a > 0; --a) {
      text_ += " a" + std::to_string(a) + (random_() % 2 ? "='" : "=\"");
      const char quote = text_.back();
      text_ += random_() % 3 == 0 ? "v &amp; &lt;w&gt; &#233;\ttab\nline" : "_" + Id();
      text_ += quote;
    }
    if (depth >= deepest || random_() % 5 == 0) {
      text_ += "/>";
      return;
    }
    text_ += '>';
    const std::uint32_t children = depth + 1 >= deepest ? 1 : random_() % 4;
    for (std::uint32_t c = 0; c < children; ++c) {
      switch (random_() % 6) {
        case 0: text_ += "some text &amp; more\r\nof it"; break;
        case 1:
          Indent(depth + 1);
          text_ += "<!-- a comment > with <b> in it -->";
          break;
        default: Element(depth + 1, deepest); break;
      }
    }
    if (random_() % 2) Indent(depth);
    text_ += "</" + name + '>';
  }

  std::string Id() { return std::to_string(random_() % 1000000); }

  std::mt19937 random_;
  std::string text_;
};

constexpr std::size_t kLarge = std::size_t{17} << 20;
const unsigned kCores = std::thread::hardware_concurrency();

void ExpectSameResult(const XmlLoadResult& a, const XmlLoadResult& b, const std::string& what) {
  EXPECT_EQ(a.ok, b.ok) << what;
  EXPECT_EQ(a.offset, b.offset) << what;
  EXPECT_EQ(a.description, b.description) << what;
}

}  // namespace

TEST(XmlTreeParts, ALargeTextIsReadInPartsAsAWholePassAndPugixmlReadIt) {
  for (const std::uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    const std::string text = LargeText(seed).Make(kLarge);
    XmlTree parts;
    ASSERT_TRUE(parts.Load(text).ok);
    EXPECT_TRUE(parts.ReadInOnePass());
    EXPECT_EQ(parts.PartsRead() > 1, kCores > 1) << "in parts wherever there is more than one core";
    XmlTree pugixml;
    ASSERT_TRUE(pugixml.LoadWithPugixml(text).ok);
    EXPECT_EQ(test_support::XmlTreeDifference(parts, pugixml), "");
    // Where the bytes lie, the same tree.
    std::string own;
    own.reserve(text.size() + 64);
    own.assign(text);
    XmlTree inPlace;
    ASSERT_TRUE(inPlace.ReadInPlace(own));
    EXPECT_EQ(inPlace.PartsRead(), parts.PartsRead());
    EXPECT_EQ(test_support::XmlTreeDifference(inPlace, pugixml), "");
    EXPECT_EQ(inPlace.DocumentElementOffset(), parts.DocumentElementOffset());
  }
}

TEST(XmlTreeParts, APartCutInACommentIsReadWholeAgain) {
  // A comment over the middle of the text, its lines shaped as the starts of parts are.
  std::string text = LargeText(3).Make(kLarge / 2);
  const std::size_t root = text.rfind("\n</xmi:XMI>");
  std::string comment = "\n  <!--";
  while (comment.size() < kLarge / 2) comment += "\n  <packagedElement x='1'/>\n  </other>";
  comment += "\n  -->";
  text.insert(root, comment);
  XmlTree tree;
  ASSERT_TRUE(tree.Load(text).ok);
  EXPECT_TRUE(tree.ReadInOnePass());
  EXPECT_EQ(tree.PartsRead(), 1u);
  XmlTree pugixml;
  ASSERT_TRUE(pugixml.LoadWithPugixml(text).ok);
  EXPECT_EQ(test_support::XmlTreeDifference(tree, pugixml), "");
}

TEST(XmlTreeParts, ALargeTextThatIsNotWellFormedIsLeftToPugixml) {
  const std::string good = LargeText(4).Make(kLarge);
  struct Fault {
    const char* what;
    std::string text;
  };
  std::string wrongEnd = good;
  const std::size_t end = wrongEnd.find("</packagedElement>", wrongEnd.size() * 7 / 10);
  ASSERT_NE(end, std::string::npos);
  wrongEnd.replace(end, 18, "</packagedElemenX>");
  std::string rootClosedEarly = good;
  // After a tag's '>', outside any value or comment.
  rootClosedEarly.insert(rootClosedEarly.find(">\n", good.size() * 6 / 10) + 1, "\n</xmi:XMI>");
  // The root opens in the first part and closes in the last.
  std::string wrongRootEnd = good;
  wrongRootEnd.replace(good.rfind("</xmi:XMI>"), 10, "</xmi:XMX>");
  const std::string rootLeftOpen = good.substr(0, good.rfind("</xmi:XMI>"));
  const std::string secondRoot = good + "<xmi:XMI/>\n";
  const Fault faults[] = {{"an end tag naming another element", wrongEnd},
                          {"the root's end tag naming another element", wrongRootEnd},
                          {"the root closed early", rootClosedEarly},
                          {"the root left open", rootLeftOpen},
                          {"a second root", secondRoot}};
  for (const Fault& fault : faults) {
    XmlTree tree;
    const XmlLoadResult read = tree.Load(fault.text);
    EXPECT_TRUE(!read.ok || !tree.ReadInOnePass()) << fault.what << ": read in one pass";
    XmlTree pugixml;
    ExpectSameResult(read, pugixml.LoadWithPugixml(fault.text), fault.what);
  }
}
