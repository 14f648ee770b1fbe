// The generic XMI layer: flavours, errors with their place, encodings, ids and the five written
// forms of a reference.
#include "model_tool/formats/xmi/xmi_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine_run.h"
#include "model_tool/formats/load_error.h"

namespace {

using model_tool::LoadError;
using model_tool::XmiDocument;
using model_tool::XmiFlavour;

// Order and ids here are part of the tests: path fragments count packagedElements and nodes from
// 0, and the synthetic id "~5" counts the elements without an id before the unnamed node. An
// element put in or moved shifts those numbers. The id "b c" holds a space on purpose, while "c"
// alone is the id of another class.
const char kUml2[] =
    R"(<xmi:XMI xmlns:xmi="http://www.omg.org/spec/XMI/20131001" xmlns:uml="http://www.eclipse.org/uml2/5.0.0/UML">
  <uml:Model xmi:id="m" name="M">
    <packagedElement xmi:type="uml:Class" xmi:id="a" name="A" xmi:uuid="uuid-a"/>
    <packagedElement xmi:type="uml:Class" xmi:id="b c" name="B with spaced id"/>
    <packagedElement xmi:type="uml:Class" xmi:id="c" name="C"/>
    <packagedElement xmi:type="uml:Activity" xmi:id="act" name="Act" node="a c" partition="b c">
      <node xmi:idref="c"/>
      <node xmi:idref="a"/>
      <node href="#a"/>
      <node href="Other.uml#x"/>
      <node xmi:type="uml:OpaqueAction" xmi:id="inner" name="inner"/>
      <node xmi:type="uml:OpaqueAction" name="no id"/>
      <type href="pathmap://UML_LIBRARIES/UMLPrimitiveTypes.library.uml#String"/>
    </packagedElement>
  </uml:Model>
  <xmi:Extension><primitivetypes><packagedElement xmi:id="ext" name="ExtType"/></primitivetypes></xmi:Extension>
</xmi:XMI>)";

// Puts a list of references in one string, so that a single comparison pins order, resolution and
// nesting. A resolved reference shows its target's name, with " (nested)" when the element is
// defined in place; an unresolved one shows "?" and the text as written.
std::string Names(const XmiDocument& doc, const std::vector<model_tool::XmiRef>& refs) {
  std::string out;
  for (const auto& ref : refs) {
    if (!out.empty()) out += ", ";
    out += ref.Resolved() ? doc.Name(ref.target) + (ref.contained ? " (nested)" : "")
                          : "?" + std::string(ref.raw);
  }
  return out;
}

// The attribute node="a c" gives A and C first. The children with idref c, idref a and href #a
// then name the same two targets and add nothing, so what remains is the unresolved href and the
// two nodes defined in place.
TEST(XmiDocumentTest, MergesEveryWrittenFormOfAReference) {
  XmiDocument doc(kUml2, xmi_test::Fixture("inline.uml"));
  const model_tool::XmlNode activity = doc.FindById("act");
  // Stops here when the lookup fails, since the checks below all read from this node.
  ASSERT_TRUE(activity);
  // IDREFS attribute, then the children: xmi:idref, in-file href, a missing file, definitions.
  EXPECT_EQ(Names(doc, doc.Values(activity, "node")),
            "A, C, ?Other.uml#x, inner (nested), no id (nested)");
  // An attribute whose whole value is an id is not split.
  EXPECT_EQ(Names(doc, doc.Values(activity, "partition")), "B with spaced id");
  // The fragment after "#" in the pathmap href is what comes back as the library type's name.
  EXPECT_EQ(doc.Value(activity, "type").libraryType, "String");
  // An element is found by its xmi:uuid as well as by its xmi:id.
  EXPECT_EQ(doc.Name(doc.FindById("uuid-a")), "A");
  // Ids inside an xmi:Extension can be looked up too.
  EXPECT_EQ(doc.Name(doc.FindById("ext")), "ExtType");
  EXPECT_FALSE(doc.FindById("nothing"));
}

// Roots are counted below the xmi:XMI wrapper: both "//" and "/0/" start at uml:Model. From there
// @packagedElement.2 is the third packagedElement, C, and @packagedElement.3/@node.4 is the
// activity's fifth node, after its four references.
TEST(XmiDocumentTest, FollowsEmfPathFragmentsAndRefusesNonsense) {
  XmiDocument doc(kUml2, "paths.uml");
  const model_tool::XmlNode activity = doc.FindById("act");
  EXPECT_EQ(doc.Name(doc.Resolve(activity, "#//@packagedElement.2").target), "C");
  EXPECT_EQ(doc.Name(doc.Resolve(activity, "#/0/@packagedElement.3/@node.4").target), "inner");
  // An index too large for an integer, an index that is no number, a root that does not exist and
  // a fragment in another notation must each give an unresolved reference, not an exception or a
  // wrapped index that hits some element.
  for (const char* nonsense : {"#//@packagedElement.99999999999999999999999",
                               "#//@packagedElement.x", "#/7", "#xpointer(//*)"})
    EXPECT_FALSE(doc.Resolve(activity, nonsense).Resolved()) << nonsense;
  // Synthetic ids are parsed as strictly. "~5" does exist in this document, so "~5x" would find an
  // element if the text after the digits were ignored; "~1000" is well formed but past the last
  // element without an id.
  EXPECT_FALSE(doc.FindById("~99999999999999999999999"));
  EXPECT_FALSE(doc.FindById("~5x"));
  EXPECT_FALSE(doc.FindById("~1000"));
}

// In this flavour a property may be an attribute or a child element named after its metaclass, and
// contents sit in wrapper elements such as Namespace.ownedElement.
TEST(XmiDocumentTest, ReadsUml1WrappersAndNames) {
  const char text[] =
      R"(<XMI xmi.version="1.2" xmlns:UML="org.omg.xmi.namespace.UML"><XMI.content>
  <UML:Model xmi.id="m"><UML:ModelElement.name>Shop</UML:ModelElement.name>
    <UML:Namespace.ownedElement>
      <UML:Class xmi.id="k" name="K"/>
      <UML:ClassifierRole xmi.id="r" name="R" base="k">
        <UML:ClassifierRole.base><UML:Class xmi.idref="k"/><UML:Interface xmi.idref="gone"/></UML:ClassifierRole.base>
      </UML:ClassifierRole>
      <Behavioral_Elements.Use_Cases.UseCase xmi.id="u"><Foundation.Core.ModelElement.name>UC</Foundation.Core.ModelElement.name></Behavioral_Elements.Use_Cases.UseCase>
    </UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>)";
  XmiDocument doc(text, "uml1.xmi");
  EXPECT_EQ(doc.Flavour(), XmiFlavour::Uml1);
  const model_tool::XmlNode role = doc.FindById("r");
  // The attribute base="k" and the xmi.idref inside the wrapper both mean K, which is listed once.
  // The reference to "gone" has no target and keeps its written id.
  EXPECT_EQ(Names(doc, doc.Values(role, "base")), "K, ?gone");
  // The ownedElement wrapper adds no segment to the qualified name, and the name Shop comes from a
  // child element rather than an attribute.
  EXPECT_EQ(doc.QualifiedName(role), "Shop::R");
  EXPECT_EQ(XmiDocument::LocalName(doc.FindById("u")), "UseCase");
  EXPECT_EQ(doc.QualifiedName(doc.FindById("u")), "Shop::UC");
}

// Metaclasses and properties in every spelling; XMI 1.0 long names keep their last metaclass
// segment and the property segments after it.
TEST(XmiDocumentTest, TellsTheLocalNameOfEveryWrittenForm) {
  // A prefix is cut at the last colon, as in "p:q:Class". Dotted names lose the segments before
  // the last capitalised one: Foundation.Core goes, ModelElement.name stays. With no capitalised
  // segment, as in "a.b.c", or with empty ones, as in "X." and "..", the name comes back as
  // written.
  const std::pair<const char*, const char*> cases[] = {
      {"uml:Model", "Model"},
      {"UML:Namespace.ownedElement", "Namespace.ownedElement"},
      {"ownedOperation", "ownedOperation"},
      {"Behavioral_Elements.Use_Cases.UseCase", "UseCase"},
      {"Foundation.Core.ModelElement.name", "ModelElement.name"},
      {"Foundation.Core.ModelElement.taggedValue.dataValue", "ModelElement.taggedValue.dataValue"},
      {"a.b.c", "a.b.c"},
      {"X.", "X."},
      {"..", ".."},
      {"p:q:Class", "Class"},
  };
  for (const auto& [written, local] : cases) {
    EXPECT_EQ(XmiDocument::LocalName(written), local) << written;
  }
}

// Repeats go whether a property holds a few values or many: by target when resolved, by what is
// written when not.
TEST(XmiDocumentTest, KeepsEachValueOnceInTheOrderOfItsFirstOccurrence) {
  // Two rounds put 10 ids in the attribute and twelve put 60, so both a short and a long list are
  // checked for the same result.
  for (const int copies : {2, 12}) {
    std::string ids;
    // Each round repeats c and the unresolved "gone" within itself, and the next round repeats all
    // three names again.
    for (int i = 0; i < copies; ++i) ids += "c gone a c gone ";
    const std::string text = R"(<xmi:XMI xmlns:xmi="http://www.omg.org/spec/XMI/20131001" )"
                             R"(xmlns:uml="http://www.eclipse.org/uml2/5.0.0/UML">)"
                             R"(<uml:Model xmi:id="m" name="M">)"
                             R"(<packagedElement xmi:type="uml:Class" xmi:id="a" name="A"/>)"
                             R"(<packagedElement xmi:type="uml:Class" xmi:id="c" name="C"/>)"
                             R"(<packagedElement xmi:type="uml:Activity" xmi:id="act" node=")" +
                             ids +
                             R"("><node xmi:idref="a"/><node href="#c"/></packagedElement>)"
                             R"(</uml:Model></xmi:XMI>)";
    XmiDocument doc(text, "repeats.uml");
    // First occurrences in the attribute are c, gone, a, which sets the order. The two children
    // name a and c in other written forms and must not add them again.
    EXPECT_EQ(Names(doc, doc.Values(doc.FindById("act"), "node")), "C, ?gone, A") << copies;
  }
}

TEST(XmiDocumentTest, GivesStableSyntheticIdsToElementsWithoutOne) {
  // Two separate loads of the same text stand for two runs: an id given in one must find the same
  // element in the other.
  XmiDocument first(kUml2, "a.uml");
  XmiDocument second(kUml2, "a.uml");
  // The activity's last child is its type, so the one before it is the node without an id. A child
  // added at the end of the activity would make this pick another node.
  const model_tool::XmlNode noId = first.FindById("act").last_child().previous_sibling();
  const std::string id = first.GraphId(noId);
  EXPECT_EQ(id, "~5");  // after the XMI root and the activity's four references
  EXPECT_EQ(second.GraphId(second.FindById(id)), id);
  // A facade id is the element's own id and the given suffix, joined by "#".
  EXPECT_EQ(first.FacadeId(first.FindById("a"), "action"), "a#action");
}

// The text and the same made large enough for its elements to be indexed in parts, side by side,
// by an extension of many elements (written with the given XMI prefix) at its end.
std::vector<std::string> SmallAndLarge(const std::string& text, const std::string& xmiPrefix) {
  // The text must end with the root's end tag, and the prefix must be bound to XMI on the root, or
  // the added element is no XMI extension. The original comes first in the result, the enlarged
  // copy second, and both must pass the same checks.
  std::string extension = "<" + xmiPrefix + ":Extension>";
  for (int e = 0; e < 300000; ++e) extension += "<p/>";
  extension += "</" + xmiPrefix + ":Extension>";
  // The last "</" in the text opens the root's end tag, so the extension goes in as the root's
  // last child and nothing before it moves.
  const std::size_t rootEnd = text.rfind("</");
  return {text, text.substr(0, rootEnd) + extension + text.substr(rootEnd)};
}

// XMI bound to another prefix than "xmi": on the root, and on an element that uses it before it
// declares it.
TEST(XmiDocumentTest, ReadsXmiUnderAnyPrefixBoundToIt) {
  const std::string written =
      R"(<x:XMI xmlns:x="http://www.omg.org/spec/XMI/20131001" xmlns:uml="http://www.eclipse.org/uml2/5.0.0/UML" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <uml:Model x:id="m" name="M">
    <packagedElement x:type="uml:Class" x:id="a" name="A"/>
    <packagedElement xsi:type="uml:Interface" x:id="i" name="I"/>
    <packagedElement y:type="uml:Activity" y:id="act" name="Act" xmlns:y="http://schema.omg.org/spec/XMI/2.1">
      <node y:idref="a"/>
    </packagedElement>
  </uml:Model>
  <x:Extension><packagedElement x:id="ext" name="Ext"/></x:Extension>
</x:XMI>)";
  for (const std::string& text : SmallAndLarge(written, "x")) {
    XmiDocument doc(text, "prefixes.uml");
    EXPECT_EQ(doc.Flavour(), XmiFlavour::Uml2);
    EXPECT_TRUE(doc.IsXmiStructure(doc.DocumentElement()));
    EXPECT_EQ(doc.TypeName(doc.FindById("a")), "Class");
    // The type may also come from xsi:type, next to an id under the XMI prefix.
    EXPECT_EQ(doc.TypeName(doc.FindById("i")), "Interface");
    const model_tool::XmlNode activity = doc.FindById("act");
    ASSERT_TRUE(activity);
    EXPECT_EQ(doc.TypeName(activity), "Activity");
    EXPECT_EQ(doc.GraphId(activity), "act");
    // The child uses the prefix y that its parent declares, so the binding must reach further than
    // the declaring element's own attributes.
    EXPECT_TRUE(doc.IsReference(activity.first_child()));
    EXPECT_EQ(Names(doc, doc.Values(activity, "node")), "A");
    EXPECT_TRUE(doc.InExtension(doc.FindById("ext")));
    // Facts gathers id, type and name in one call and must agree with GraphId, TypeName and the
    // name attribute read one by one.
    const model_tool::XmiElementFacts facts = doc.Facts(activity);
    EXPECT_EQ(facts.rawId, "act");
    EXPECT_EQ(facts.typeName, "Activity");
    EXPECT_STREQ(facts.nameAttribute.value(), "Act");
  }
}

// The index keeps each element as it stood when read: an id repeated inside an extension whose
// prefix is bound to XMI only further on is a duplicate like any other; after the binding, a
// definition outside the extensions outranks an earlier one inside them.
TEST(XmiDocumentTest, IndexesEachElementWithThePrefixesBoundWhenItIsRead) {
  // When the first e:Extension is read, e is not bound, so its "a" counts as an ordinary second
  // definition. The package p then binds e, and the next e:Extension, though a sibling of p and
  // not inside it, counts as an extension.
  const std::string written =
      R"(<xmi:XMI xmlns:xmi="http://www.omg.org/spec/XMI/20131001" xmlns:uml="http://www.eclipse.org/uml2/5.0.0/UML">
  <uml:Model xmi:id="m" name="M">
    <packagedElement xmi:type="uml:Class" xmi:id="a" name="A"/>
    <e:Extension><packagedElement xmi:type="uml:Class" xmi:id="a" name="A again"/></e:Extension>
    <packagedElement xmi:type="uml:Package" xmi:id="p" xmlns:e="http://schema.omg.org/spec/XMI/2.1"/>
    <e:Extension><packagedElement xmi:type="uml:Class" xmi:id="b" name="B in extension"/></e:Extension>
    <packagedElement xmi:type="uml:Class" xmi:id="b" name="B"/>
  </uml:Model>
</xmi:XMI>)";
  for (const std::string& text : SmallAndLarge(written, "xmi")) {
    XmiDocument doc(text, "late-prefix.uml");
    EXPECT_EQ(doc.Name(doc.FindById("a")), "A");
    // The definition in the extension comes first in the text, yet the one outside it wins.
    EXPECT_EQ(doc.Name(doc.FindById("b")), "B");
    std::vector<std::string> duplicated;
    for (const model_tool::LoadNote& note : doc.Notes())
      if (note.category == "id duplicated") duplicated.push_back(note.id);
    // Comparing the whole list also shows that "b" is not reported: a definition inside an
    // extension and one outside it are no duplicates.
    EXPECT_EQ(duplicated, std::vector<std::string>{"a"});
  }
}

// The name becomes part of the test's name, so it may hold letters, digits and underscores only.
// The bytes are a std::string because the UTF-16 case contains NUL bytes, which would end a C
// string.
struct EncodingCase {
  const char* name;
  std::string bytes;
};

// Has the test framework show the case by name instead of dumping its bytes.
void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class XmiEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// Widens each character to two bytes, low byte first, so "m" becomes 6D 00. This holds for ASCII
// only, where the high byte is zero.
std::string Utf16Le(const std::string& ascii, bool bom) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Stops just before the last letter of the name, so that each case can add that letter in its own
// encoding and then close the attribute and the element.
const char kCafeHead[] =
    R"(<uml:Model xmlns:xmi="http://www.omg.org/spec/XMI/20131001" xmlns:uml="http://www.eclipse.org/uml2/5.0.0/UML" xmi:id="m" name="Caf)";

// Whatever the encoding of the input, the name comes out as UTF-8, where the last letter is C3 A9.
TEST_P(XmiEncodingTest, ReadsNamesAsDeclared) {
  XmiDocument doc(GetParam().bytes, "enc.uml");
  EXPECT_EQ(doc.Name(doc.FindById("m")), "Caf\xC3\xA9");
}

// The same letter is C3 A9 in UTF-8, E9 in the two single-byte encodings and E9 00 in UTF-16.
// Plain UTF-8 has neither mark nor declaration, and the declarations use both kinds of quotes. The
// UTF-16 tail is four characters in 8 bytes; the length is given because the literal holds NULs.
INSTANTIATE_TEST_SUITE_P(
    Encodings, XmiEncodingTest,
    ::testing::Values(EncodingCase{"utf8", std::string(kCafeHead) + "\xC3\xA9\"/>"},
                      EncodingCase{"utf8bom",
                                   "\xEF\xBB\xBF" + std::string(kCafeHead) + "\xC3\xA9\"/>"},
                      EncodingCase{"latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                                                 std::string(kCafeHead) + "\xE9\"/>"},
                      EncodingCase{"cp1252", "<?xml version='1.0' encoding='windows-1252'?>" +
                                                 std::string(kCafeHead) + "\xE9\"/>"},
                      EncodingCase{"utf16", Utf16Le(std::string(kCafeHead), true) +
                                                std::string("\xE9\0\"\0/\0>\0", 8)}),
    [](const auto& info) { return std::string(info.param.name); });

// A link inside the model's directory that leads out of it is not followed.
TEST(XmiDocumentTest, DoesNotFollowALinkOutOfTheModelsDirectory) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directories.
  const fs::path base = fs::temp_directory_path() / ("xmi_link_test_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "model");
  // The target lies beside the model's directory, not below it. It is a real, well-formed package,
  // so the refusal cannot come from a missing or broken file.
  fs::create_directories(base / "elsewhere");
  {
    std::FILE* out = std::fopen((base / "elsewhere" / "secret.uml").c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs(R"(<uml:Package xmlns:xmi="http://www.omg.org/spec/XMI/20131001" )"
               R"(xmlns:uml="http://www.eclipse.org/uml2/5.0.0/UML" xmi:id="s" name="S"/>)",
               out);
    // Closing the file writes out its buffered text before the document below is loaded.
    std::fclose(out);
  }
  // The href "link/secret.uml" has no ".." in it and looks as if it stays inside; only following
  // the link shows that it ends in "elsewhere".
  fs::create_directory_symlink(base / "elsewhere", base / "model" / "link");
  const char text[] =
      R"(<uml:Model xmlns:xmi="http://www.omg.org/spec/XMI/20131001" xmlns:uml="http://www.eclipse.org/uml2/5.0.0/UML" xmi:id="m" name="M">
  <packagedElement xmi:type="uml:Class" xmi:id="c" name="C"><generalization xmi:id="g"><general href="link/secret.uml#s"/></generalization></packagedElement>
</uml:Model>)";
  // main.uml is not written to disk: the text is passed in, and the path gives the directory that
  // hrefs are resolved against.
  XmiDocument doc(text, (base / "model" / "main.uml").string());
  // The one root is the opened document's own, so the linked file was not loaded.
  EXPECT_EQ(doc.FileRoots().size(), 1u);
  // Must hold before the note at index 0 is read.
  ASSERT_EQ(doc.Notes().size(), 1u);
  EXPECT_EQ(doc.Notes()[0].category, "href not followed");
  EXPECT_NE(doc.Notes()[0].detail.find("it leaves the model's directory"), std::string::npos);
  fs::remove_all(base);
}

// The place of a refusal is the root element's name.
struct RefusalCase {
  // The message is the whole text of the error: path, line, column, then the reason. A change of
  // wording in any of these has to be made here too.
  const char* name;
  const char* text;
  std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class XmiRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(XmiRefusalTest, RefusesWithPlaceAndReason) {
  try {
    XmiDocument doc(GetParam().text, "bad.xmi");
    // Reached only when the constructor did not throw.
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, XmiRefusalTest,
    ::testing::Values(
        RefusalCase{"notXml", "<a>\n  <b></a>",
                    "bad.xmi:2:8: not well-formed XML: Start-end tags mismatch"},
        RefusalCase{"notXmi", "<?xml version=\"1.0\"?>\n<Diagram/>",
                    "bad.xmi:2:2: not a UML model in XMI: the root element is 'Diagram'"},
        RefusalCase{
            "xmiWithoutUml", "<xmi:XMI xmlns:xmi=\"http://www.omg.org/spec/XMI/20131001\"/>",
            "bad.xmi:1:2: this XMI file holds no UML model (no UML 2 namespace is declared)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Cut anywhere, a fixture is refused or read; nothing crashes.
TEST(XmiRobustnessTest, TruncatedFilesAreRefusedOrRead) {
  for (const char* name :
       {"uml2_owned_interaction.uml", "uml2_ea_style.xmi", "uml2_vp_style.xmi"}) {
    const std::string path = xmi_test::Fixture(name);
    std::string text;
    {
      // Binary mode keeps the bytes as they are, so each cut falls at the same offset on every
      // platform.
      std::FILE* file = std::fopen(path.c_str(), "rb");
      ASSERT_NE(file, nullptr);
      char buffer[4096];
      std::size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
      std::fclose(file);
    }
    // Starts with the empty text and goes on at 37, 74 and so on. The step keeps the number of
    // loads low while the cuts still fall in tags, attribute values and text alike.
    for (std::size_t cut = 0; cut < text.size(); cut += 37) {
      // Only LoadError is an accepted refusal; an exception of another type leaves the test and
      // fails it.
      try {
        XmiDocument doc(text.substr(0, cut), path);
      } catch (const LoadError&) {
      }
    }
  }
}

}  // namespace
