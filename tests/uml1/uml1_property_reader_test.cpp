// The UML 1.x mapping reads reference properties in place: it must find what the document's own
// reading finds, for every property of every element, in the forms it reads and in those it
// leaves to the document.
#include "model_tool/formats/xmi/uml1_property_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model_tool/formats/xmi/xmi_document.h"
#include "report_harness.h"

namespace {

using model_tool::XmiDocument;
using model_tool::XmiRef;
using model_tool::uml1::Nodes;
using model_tool::uml1::PropertyReader;

// Every written form of a reference, and values that resolve to nothing.
const char kForms[] = R"(<?xml version="1.0"?>
<XMI xmi.version="1.2" xmlns:UML="org.omg.xmi.namespace.UML" xmlns:X2="org.omg.xmi.namespace.XMI" xmlns:other="urn:other">
  <XMI.content>
    <UML:Model xmi.id="m" name="M">
      <UML:Namespace.ownedElement>
        <UML:Class xmi.id="a" name="A" namespace="m"/>
        <UML:Class xmi.id="b" name="B"/>
        <UML:Class X2:id="x2" name="Own prefix" xmi.id="late"/>
        <UML:Class other.id="o" name="Not an id" xmi:id="colon"/>
        <UML:Class xmi.id="" name="Empty id" xmi:id="second"/>
        <UML:Class xmi.id="c d" name="Spaced"/>
        <UML:Collaboration xmi.id="k" name="K" representedClassifier="a b" context="a"
            supplier="c d" client="" interaction="nothing">
          <UML:Collaboration.interaction>
            <UML:Interaction xmi.id="i" name="I"/>
            <UML:Interaction xmi.idref="i"/>
            <UML:Interaction xmi:idref="b"/>
            <UML:Interaction X2:idref="a"/>
            <UML:Interaction href="#b"/>
            <UML:Interaction href="other.xmi#x"/>
            <UML:Interaction xmi.idref="missing"/>
            <XMI.extension><UML:Class xmi.id="e" name="E"/></XMI.extension>
          </UML:Collaboration.interaction>
          <UML:Namespace.ownedElement>
            <UML:ClassifierRole xmi.id="r" name="R">
              <UML:ClassifierRole.base><UML:Class xmi.idref="a"/></UML:ClassifierRole.base>
              <UML:ClassifierRole.base><UML:Class xmi.idref="a"/><UML:Class xmi.idref="b"/></UML:ClassifierRole.base>
              <base xmi.idref="b"/>
              <Foundation.Core.ModelElement.base xmi.idref="c d"/>
              <UML:ClassifierRole.availableContents><UML:Class href="#b"/></UML:ClassifierRole.availableContents>
              <UML:ClassifierRole.availableFeature><UML:Class other:idref="a"/></UML:ClassifierRole.availableFeature>
              <UML:ClassifierRole.Odd.lower/>
              <UML:ClassifierRole.Odd./>
              <Behavioral_Elements.Collaborations.ClassifierRole.UpperLast/>
              <UML:ClassifierRole.database><UML:Class xmi.idref="k"/></UML:ClassifierRole.database>
              <UML:ClassifierRole.multiplicity><UML:Class X2:idref="b"/></UML:ClassifierRole.multiplicity>
            </UML:ClassifierRole>
          </UML:Namespace.ownedElement>
          <UML:Collaboration.context><UML:Class xmi.idref="b"/></UML:Collaboration.context>
          <UML:Collaboration.client><UML:Class xmi.idref="missing"/><UML:Class xmi.idref="a"/></UML:Collaboration.client>
        </UML:Collaboration>
      </UML:Namespace.ownedElement>
    </UML:Model>
  </XMI.content>
</XMI>)";

// The properties an element writes: its attributes and what its children and wrappers name.
std::set<std::string> PropertiesOf(model_tool::XmlNode node) {
  // Seeding with a name that no element in kForms writes means that even an element without
  // attributes or children gets one lookup, and that lookup must find nothing.
  std::set<std::string> properties{"absent"};
  for (model_tool::XmlAttribute a : node.attributes()) properties.insert(a.name());
  for (model_tool::XmlNode child : node.children()) {
    const std::string local(XmiDocument::LocalName(child));
    // For an undotted name rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
    // "ClassifierRole.base" gives "base", and a name ending in a dot, such as
    // "ClassifierRole.Odd.", gives the empty property, which is looked up too.
    properties.insert(local.substr(local.rfind('.') + 1));
  }
  return properties;
}

// Flattens a reference into one string, so that a single EXPECT_EQ compares target, raw text,
// library type and containment, and a failure prints them all. An unresolved reference shows "-"
// for its target.
std::string Describe(const XmiRef& ref) {
  return std::string(ref.Resolved() ? ref.target.name() : "-") + " raw=" + std::string(ref.raw) +
         " library=" + std::string(ref.libraryType) + (ref.contained ? " contained" : "");
}

// Definitions as the mapping tells them, and nothing, for a reader that takes no shortcut.
bool IsDefinition(const XmiDocument& doc, model_tool::XmlNode node) {
  // The dot test excludes property wrappers: "UML:Namespace.ownedElement" holds definitions but is
  // none itself.
  return !doc.IsXmiStructure(node) && !doc.IsReference(node) &&
         XmiDocument::LocalName(node).find('.') == std::string_view::npos;
}

// Compares the reader with the document on the attributes and every property of every element;
// returns the number of properties the reader read itself.
std::size_t ExpectReaderAgrees(const XmiDocument& doc, bool knowsDefinitions) {
  // The callback captures doc and knowsDefinitions by reference, which is sound because both
  // outlive the reader in this function. With knowsDefinitions false it rejects each node, so no
  // reference may then come back as a target.
  const PropertyReader reader(
      doc, [&](model_tool::XmlNode node) { return knowsDefinitions && IsDefinition(doc, node); });
  std::size_t readInPlace = 0;
  // The walk keeps its own stack instead of recursing. Siblings come off it in reverse document
  // order, which does not matter because each element is checked independently.
  std::vector<model_tool::XmlNode> stack{doc.DocumentElement()};
  while (!stack.empty()) {
    const model_tool::XmlNode node = stack.back();
    stack.pop_back();
    for (model_tool::XmlNode child : node.children())
      if (child.type() == model_tool::XmlKind::Element) stack.push_back(child);
    const std::string_view local = XmiDocument::LocalName(node);
    // The static shortcut works from the tag name alone: it must return the local name where that
    // has no dot and nothing where it has one.
    const std::optional<std::string_view> definitionLocal =
        PropertyReader::DefinitionLocalName(node.name());
    if (local.find('.') == std::string_view::npos)
      EXPECT_EQ(definitionLocal, local) << node.name();
    else
      EXPECT_FALSE(definitionLocal) << node.name();
    // Attributes are read once per element, before the property loop, because the loop hands
    // attributes.names to both Value and Targets.
    const model_tool::uml1::ElementAttributes attributes = reader.Attributes(node);
    EXPECT_EQ(attributes.reference, doc.IsReference(node)) << doc.GraphId(node);
    EXPECT_EQ(attributes.rawId, doc.RawId(node)) << doc.GraphId(node);
    for (const std::string& property : PropertiesOf(node)) {
      const std::string where = std::string(node.name()) + " " + doc.GraphId(node) + " " + property;
      // Value has no way to decline, so it must agree with the document in each written form, also
      // where Targets reports kOtherForm below.
      EXPECT_EQ(Describe(reader.Value(node, doc.DocumentElement(), property, attributes.names)),
                Describe(doc.Value(node, property)))
          << where;
      Nodes targets;
      const PropertyReader::Read read =
          reader.Targets(node, doc.DocumentElement(), property, targets, attributes.names);
      // The reader left this property to the document, so there are no targets to compare and it
      // is not counted as read in place.
      if (read == PropertyReader::Read::kOtherForm) continue;
      ++readInPlace;
      std::vector<model_tool::XmlNode> expected;
      bool allResolved = true;
      // Rebuilds the expected answer from the document: targets that resolve to definitions stay
      // in order, and one reference that does not is enough to clear allResolved. With no values
      // at all allResolved stays true, so an empty property that is read in place must report
      // kResolved.
      for (const XmiRef& ref : doc.Values(node, property)) {
        const bool definition = ref.Resolved() && knowsDefinitions && IsDefinition(doc, ref.target);
        allResolved = allResolved && definition;
        if (definition) expected.push_back(ref.target);
      }
      // Targets may list a node more than once, so repeats are dropped with the first position
      // kept: a, a, b becomes a, b. The document's list is compared as it stands and must
      // therefore hold no repeats.
      std::vector<model_tool::XmlNode> once;
      for (model_tool::XmlNode target : targets)
        if (std::find(once.begin(), once.end(), target) == once.end()) once.push_back(target);
      EXPECT_EQ(once, expected) << where;
      EXPECT_EQ(read == PropertyReader::Read::kResolved, allResolved) << where;
    }
  }
  // The count lets callers tell real agreement from a reader that declined each property and so
  // had no targets compared.
  return readInPlace;
}

TEST(Uml1PropertyReaderTest, FindsWhatTheDocumentFindsInEveryWrittenForm) {
  const XmiDocument doc(kForms, "forms.xmi");
  // Runs once with no known definitions and once with the real ones. Requiring more than zero
  // keeps the test from passing when Targets answers kOtherForm throughout.
  for (bool knowsDefinitions : {false, true})
    EXPECT_GT(ExpectReaderAgrees(doc, knowsDefinitions), 0u);
}

TEST(Uml1PropertyReaderTest, FindsWhatTheDocumentFindsInEveryFixture) {
  // Each entry of the directory is loaded as a model, so a new fixture is covered without being
  // listed here. A missing directory makes the iterator throw, which fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(UML1_FIXTURE_DIR)) {
    // Names the fixture in each failure below, since element ids alone would not tell which file
    // was being read.
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const XmiDocument doc(text.str(), entry.path().string());
    for (bool knowsDefinitions : {false, true})
      EXPECT_GT(ExpectReaderAgrees(doc, knowsDefinitions), 0u);
  }
}

}  // namespace
