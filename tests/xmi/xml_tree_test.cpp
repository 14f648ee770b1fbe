// The parsed tree the XMI readers walk: the one-pass reading gives the tree pugixml gives, or
// leaves the text to pugixml; and the tree's handles answer as pugixml's own do.
#include "model_tool/formats/xmi/xml_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "real_models.h"
#include "xml_tree_difference.h"

namespace {

using model_tool::XmlAttribute;
using model_tool::XmlKind;
using model_tool::XmlNode;
using model_tool::XmlTree;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text read where its bytes lie is taken or left as its copy is, into the same tree. A short
// text may lie in the string object itself, and is lengthened with white space at its end.
void ExpectReadInPlaceAsCopied(std::string text, const std::string& what) {
  if (text.size() < 64) text.append(64, ' ');
  XmlTree copied;
  const bool took = copied.Load(text).ok && copied.ReadInOnePass();
  std::string own;
  own.reserve(text.size() + 64);
  own.assign(text);
  ASSERT_TRUE(XmlTree::CanReadInPlace(own)) << what;
  XmlTree inPlace;
  EXPECT_EQ(inPlace.ReadInPlace(own), took) << what;
  if (took) {
    EXPECT_EQ(test_support::XmlTreeDifference(inPlace, copied), "") << what;
    EXPECT_EQ(inPlace.DocumentElementOffset(), copied.DocumentElementOffset()) << what;
  }
}

// Whether text was read in one pass, after checking that it gave pugixml's tree then, and the
// same where its bytes lie.
bool ReadsAsPugixml(const std::string& text, const std::string& what) {
  ExpectReadInPlaceAsCopied(text, what);
  XmlTree onePass;
  const bool took = onePass.Load(text).ok && onePass.ReadInOnePass();
  XmlTree pugixml;
  const bool parses = pugixml.LoadWithPugixml(text).ok;
  if (!took) return false;
  EXPECT_TRUE(parses) << what << ": read in one pass, refused by pugixml";
  if (parses) {
    EXPECT_EQ(test_support::XmlTreeDifference(onePass, pugixml), "") << what;
  }
  return true;
}

struct Shape {
  const char* what;
  const char* text;
  bool onePass;  // false: left to pugixml
};

class XmlTreeShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(XmlTreeShapes, AreReadInOnePassAsPugixmlReadsThemOrLeftToIt) {
  const Shape& shape = GetParam();
  EXPECT_EQ(ReadsAsPugixml(shape.text, shape.what), shape.onePass) << shape.what;
}

const Shape kShapes[] = {
    {"declaration, comments, nesting",
     "<?xml version='1.0'?>\n<!-- c --><a><b/><c x='1'>t</c></a>\n<!-- d -->\n", true},
    {"white space around '=' and before '>'", "<a x = \"1\"  y\t=\n'2' ><b z='3' /></a >", true},
    {"references", "<a x='&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#xe9;&#x1F600;'>&lt;&#233;&amp;</a>",
     true},
    {"line ends and tabs in values and texts", "<a x='1\r\n2\r3\n4\t5'>l1\r\nl2\rl3\n</a>", true},
    {"the other quote in a value", "<a x=\"it's\" y='say \"hi\"'/>", true},
    {"'<' and '>' in a value", "<a x='a<b>c'/>", true},
    {"white space only texts", "<a>\n  <b> \t </b>\r\n</a>", true},
    {"a text split by a comment", "<a> one <!-- two --> three <!--x-->  </a>", true},
    {"a text of white space and a reference", "<a> &#32; </a>", true},
    {"names with dots, dashes, colons, digits and UTF-8",
     "<x:a.b-c1 \xC3\xA9t\xC3\xA9='1'><_b/></x:a.b-c1>", true},
    {"duplicate attributes", "<a x='1' x='2'/>", true},
    {"a comment with dashes", "<a><!-- a - b -- c ---></a>", true},
    {"CDATA", "<a><![CDATA[x]]></a>", false},
    {"a doctype naming a DTD", "<?xml version='1.0'?>\n<!DOCTYPE a SYSTEM \"x>y.dtd\">\n<a/>",
     true},
    {"a doctype with an internal subset", "<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", false},
    {"a doctype after the root", "<a/><!DOCTYPE a>", false},
    {"a processing instruction", "<a><?pi x?></a>", false},
    {"white space before the declaration", " <?xml version='1.0'?><a/>", false},
    {"an unknown entity", "<a x='&nbsp;'/>", false},
    {"an entity without its ';'", "<a>&amp b</a>", false},
    {"a reference to U+0000", "<a x='&#0;'/>", false},
    {"a reference past U+10FFFF", "<a x='&#x110000;'/>", false},
    {"a reference to a surrogate", "<a x='&#xD800;'/>", false},
    {"a reference with an upper-case X", "<a x='&#X41;'/>", false},
    {"a mismatched end tag", "<a><b></a></b>", false},
    {"an end tag longer than the name", "<a></ab>", false},
    {"an element left open", "<a><b>", false},
    {"text after the root", "<a/>tail", false},
    {"a second root", "<a/><b/>", false},
    {"text before the root", "head<a/>", false},
    {"a value without quotes", "<a x=1/>", false},
    {"an attribute without a value", "<a x/>", false},
    {"two attributes without a space", "<a x='1'y='2'/>", false},
    {"a name that starts with a digit", "<1a/>", false},
    {"'/' apart from its '>'", "<a / >", false},
    {"nothing at all", "", false},
};

INSTANTIATE_TEST_SUITE_P(Shapes, XmlTreeShapes, ::testing::ValuesIn(kShapes));

// Every XMI file of the tests, the fuzz corpus and the real models: read as pugixml reads it, and
// each of their mutations too, whichever of the two reads it.
std::vector<std::filesystem::path> XmiFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dirs[] = {XMI_FIXTURE_DIR, UML1_FIXTURE_DIR, FUZZ_XMI_CORPUS_DIR};
  for (const auto& dir : dirs)
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

TEST(XmlTreeFiles, EveryXmiFileOfTheTestsIsReadAsPugixmlReadsIt) {
  std::size_t inOnePass = 0;
  const std::vector<std::filesystem::path> files = XmiFiles();
  for (const auto& file : files)
    if (ReadsAsPugixml(ReadFile(file), file.string())) ++inOnePass;
  // Most are of the plain shape; the rest are there for their faults or their quirks.
  EXPECT_GT(inOnePass * 2, files.size()) << inOnePass << " of " << files.size();
}

TEST(XmlTreeFiles, TheRealModelsAreReadInOnePassAsPugixmlReadsThem) {
  if (const std::string why = real_models::WhyNoFolder(); !why.empty()) GTEST_SKIP() << why;
  for (const auto& entry : std::filesystem::directory_iterator(real_models::Dir())) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".uml" && extension != ".xmi") continue;
    const std::string text = ReadFile(entry.path());
    EXPECT_TRUE(ReadsAsPugixml(text, entry.path().string())) << entry.path();
  }
}

TEST(XmlTreeFiles, MutatedFilesAreReadAsPugixmlReadsThemOrLeftToIt) {
  // Bytes that matter to the reading, and some that do not.
  const std::string bytes = "<>/='\"&;#x!-? \t\r\nab:.1\xC3";
  std::mt19937 random(20261225);
  std::size_t texts = 0;
  std::size_t inOnePass = 0;
  for (const auto& file : XmiFiles()) {
    const std::string original = ReadFile(file);
    if (original.empty()) continue;
    for (int round = 0; round < 200; ++round) {
      std::string text = original;
      const int edits = 1 + round % 3;
      for (int e = 0; e < edits; ++e) {
        const std::size_t at = random() % text.size();
        const char byte = bytes[random() % bytes.size()];
        if (random() % 4 == 0)
          text.erase(at, 1);
        else if (random() % 3 == 0)
          text.insert(at, 1, byte);
        else
          text[at] = byte;
        if (text.empty()) text = "<";
      }
      if (text.find('\0') != std::string::npos) continue;
      ++texts;
      if (ReadsAsPugixml(text, file.string() + " mutated in round " + std::to_string(round)))
        ++inOnePass;
    }
  }
  // The mutations that leave a text of the plain shape are a good share of them.
  EXPECT_GT(inOnePass * 5, texts) << inOnePass << " of " << texts;
}

// The handles answer every question as pugixml's handles do, on every node of a fixture.
void ExpectSameNode(pugi::xml_node p, XmlNode x, const std::string& where);

void ExpectSameAnswers(pugi::xml_node p, XmlNode x, const std::string& where) {
  ASSERT_EQ(static_cast<bool>(p), static_cast<bool>(x)) << where;
  if (!p) return;
  EXPECT_STREQ(p.name(), x.name()) << where;
  EXPECT_STREQ(p.value(), x.value()) << where;
  EXPECT_STREQ(p.child_value(), x.child_value()) << where;
  const bool element = p.type() == pugi::node_element;
  EXPECT_EQ(element, x.type() == XmlKind::Element) << where;
  EXPECT_EQ(p.type() == pugi::node_document, x.type() == XmlKind::Document) << where;
}

void ExpectSameNode(pugi::xml_node p, XmlNode x, const std::string& where) {
  ExpectSameAnswers(p, x, where);
  ExpectSameAnswers(p.parent(), x.parent(), where + " parent");
  ExpectSameAnswers(p.first_child(), x.first_child(), where + " first child");
  ExpectSameAnswers(p.last_child(), x.last_child(), where + " last child");
  ExpectSameAnswers(p.next_sibling(), x.next_sibling(), where + " next sibling");
  ExpectSameAnswers(p.previous_sibling(), x.previous_sibling(), where + " previous sibling");
  for (pugi::xml_node c : p.children())
    if (c.type() == pugi::node_element)
      ExpectSameAnswers(p.child(c.name()), x.child(c.name()), where + " child " + c.name());
  EXPECT_FALSE(x.child("no-such-child")) << where;
  pugi::xml_attribute a = p.first_attribute();
  XmlAttribute b = x.first_attribute();
  for (; a && b; a = a.next_attribute(), b = b.next_attribute()) {
    EXPECT_STREQ(a.name(), b.name()) << where;
    EXPECT_STREQ(a.value(), b.value()) << where;
    EXPECT_STREQ(p.attribute(a.name()).value(), x.attribute(a.name()).value()) << where;
  }
  EXPECT_EQ(static_cast<bool>(a), static_cast<bool>(b)) << where;
  EXPECT_FALSE(x.attribute("no-such-attribute")) << where;
  std::vector<std::string> pAttributes;
  std::vector<std::string> xAttributes;
  for (pugi::xml_attribute c : p.attributes())
    pAttributes.push_back(c.name() + ("=" + std::string(c.value())));
  for (XmlAttribute c : x.attributes())
    xAttributes.push_back(c.name() + ("=" + std::string(c.value())));
  EXPECT_EQ(pAttributes, xAttributes) << where;
  std::size_t pChildren = 0;
  std::size_t xChildren = 0;
  for (pugi::xml_node c : p.children("ownedAttribute")) pChildren += c ? 1 : 0;
  for (XmlNode c : x.children("ownedAttribute")) xChildren += c ? 1 : 0;
  EXPECT_EQ(pChildren, xChildren) << where;
}

void ExpectHandlesAnswerAsPugixmls(const std::string& text, bool byPugixml) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_buffer(text.data(), text.size()));
  XmlTree tree;
  ASSERT_TRUE(byPugixml ? tree.LoadWithPugixml(text).ok : tree.Load(text).ok);
  EXPECT_EQ(tree.DocumentElement().name(), std::string(document.document_element().name()));
  // Both walked in document order, node for node.
  std::vector<std::pair<pugi::xml_node, XmlNode>> open{{document, tree.Document()}};
  std::size_t nodes = 0;
  while (!open.empty()) {
    const auto [p, x] = open.back();
    open.pop_back();
    ExpectSameNode(p, x, "node " + std::to_string(nodes++) + " <" + p.name() + ">");
    pugi::xml_node pc = p.first_child();
    XmlNode xc = x.first_child();
    for (; pc && xc; pc = pc.next_sibling(), xc = xc.next_sibling()) open.emplace_back(pc, xc);
    ASSERT_EQ(static_cast<bool>(pc), static_cast<bool>(xc));
  }
  EXPECT_EQ(nodes, tree.RowCount());
  EXPECT_FALSE(XmlNode().parent());
  EXPECT_STREQ(XmlNode().name(), "");
  EXPECT_STREQ(XmlNode().child_value(), "");
  EXPECT_FALSE(XmlNode().first_attribute());
}

// Each text read in one pass where it can be, and by pugixml, gives handles that answer as
// pugixml's own do, attribute for attribute (empty values too).
TEST(XmlTreeHandles, AnswerAsPugixmlHandlesDo) {
  const std::string fixture =
      ReadFile(std::filesystem::path(XMI_FIXTURE_DIR) / "uml2_activity.uml");
  const std::string emptyValues = "<a x='' y=\"1\"><b z=''/><c/><d u='&amp;' v=''>t</d></a>";
  const std::string leftToPugixml = "<a x='' y='2'><![CDATA[x]]><b z=''/></a>";
  for (const auto& [text, byPugixml] :
       std::vector<std::pair<std::string, bool>>{{fixture, false},
                                                 {fixture, true},
                                                 {emptyValues, false},
                                                 {emptyValues, true},
                                                 {leftToPugixml, false}}) {
    SCOPED_TRACE(text.substr(0, 40) + (byPugixml ? " (pugixml)" : ""));
    ExpectHandlesAnswerAsPugixmls(text, byPugixml);
  }
}

TEST(XmlTreeLoad, SaysWhereATextIsNotWellFormed) {
  XmlTree tree;
  const model_tool::XmlLoadResult result = tree.Load("<a>\n  <b></c>\n</a>");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.offset, 11);  // at the name of the end tag
  EXPECT_EQ(result.description, "Start-end tags mismatch");
}

}  // namespace
