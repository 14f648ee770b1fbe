// What the .cvm reader builds from well-formed files, seen through the tool's object interface:
// defaults, document order, references between lists, texts kept as written, deep nesting.
#include "model_tool/formats/cvm/cvm_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "model_access/model_access.h"
#include "model_tool/server/opened_model.h"

namespace {

using model_access::As;
using model_access::ObjectPtr;
using model_access::ToolError;

// The example of the format's documentation.
constexpr const char* kSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<cvm version="1" name="ATM Banking">
  <element metaclass="Model" id="m" name="ATM">
    <ownedElements>
      <element metaclass="UseCase" id="uc1" name="Withdraw Cash">
        <behaviours>
          <element metaclass="Collaboration" id="c1" name="Withdraw Cash realisation">
            <roles>
              <element metaclass="ClassifierRole" name="atm">
                <base kind="1" target="atmclass">ATM</base>
              </element>
            </roles>
            <interactions>
              <element metaclass="Interaction" name="main flow">
                <messages>
                  <element metaclass="Message" name="1: dispense">
                    <action>
                      <element metaclass="CallAction"><call kind="1" target="op-dispense">dispense</call></element>
                    </action>
                  </element>
                </messages>
              </element>
            </interactions>
          </element>
        </behaviours>
      </element>
      <element metaclass="Class" id="atmclass" name="ATM">
        <operations>
          <element metaclass="Operation" id="op-dispense" name="dispense">
            <parameters>
              <element metaclass="Parameter" name="amount" kind="1" type="Money"/>
              <element metaclass="Parameter" name="" kind="3" type="Boolean"/>
            </parameters>
          </element>
        </operations>
      </element>
    </ownedElements>
  </element>
</cvm>
)";

// The text comes from memory; the path is passed along because ReadCvm names the model after it
// when the cvm element has no name attribute. The default path serves the tests that do not look
// at that name.
std::shared_ptr<model_access::ModelDocument> Open(std::string_view text,
                                                  const std::string& path = "models/test.cvm") {
  return model_tool::OpenedModel::Create(model_tool::ReadCvm(text, path), path);
}

// The helpers take any object and ask it for the Element interface, so the tests can read names
// and ids without first asking for a more special type.
std::string Name(const ObjectPtr& object) { return As<model_access::Element>(object)->Name(); }
std::string Id(const ObjectPtr& object) { return As<model_access::Element>(object)->Id(); }
// With includeRoot false the root's own qualified name is left off the front, as far as the name
// starts with it.
std::string Qualified(const ObjectPtr& object, bool includeRoot = true) {
  return As<model_access::Element>(object)->QualifiedName(includeRoot);
}
std::string MetaclassOf(const ObjectPtr& object) {
  return As<model_access::Element>(object)->Metaclass()->Name();
}

// The ids of a list's items, in list order, joined by blanks.
std::string Ids(const model_access::ListPtr& list) {
  std::string ids;
  // List items are numbered from 1, so the loop runs up to and including Count. An empty list
  // gives an empty string.
  for (std::int32_t i = 1; i <= list->Count(); ++i) {
    if (i > 1) ids += ' ';
    ids += Id(list->Item(i));
  }
  return ids;
}

TEST(CvmReader, ReadsTheDocumentedSample) {
  const auto document = Open(kSample);
  EXPECT_EQ(document->Name(), "ATM Banking");
  const ObjectPtr root = document->Root();
  EXPECT_EQ(Id(root), "m");
  EXPECT_EQ(MetaclassOf(root), "Model");
  EXPECT_EQ(Ids(As<model_access::Package>(root)->OwnedElements()), "uc1 atmclass");
  // The sample writes no packages list for the root; asking for it gives an empty list and not an
  // error.
  EXPECT_EQ(As<model_access::Package>(root)->Packages()->Count(), 0);

  const ObjectPtr useCase = document->FindElementById("uc1");
  const ObjectPtr collaboration = As<model_access::Classifier>(useCase)->Behaviours()->Item(1);
  EXPECT_EQ(Name(collaboration), "Withdraw Cash realisation");

  const ObjectPtr role = As<model_access::Collaboration>(collaboration)->Roles()->Item(1);
  // An element without an id is given # and its position in document order, counted from 1.
  // Elements with an id are counted too: m is 1, uc1 is 2, c1 is 3, so the role is #4.
  EXPECT_EQ(Id(role), "#4");
  // The name is built from the names of all holders, from the root down, joined by "::".
  EXPECT_EQ(Qualified(role), "ATM::Withdraw Cash::Withdraw Cash realisation::atm");
  EXPECT_EQ(Qualified(role, false), "Withdraw Cash::Withdraw Cash realisation::atm");
  // The reference keeps the id and the text as written, apart from the element that it leads to;
  // the text need not equal the target's name, although it does here.
  const model_access::RefPtr base = As<model_access::Role>(role)->Base();
  EXPECT_EQ(base->Kind(), 1);
  EXPECT_EQ(base->TargetId(), "atmclass");
  EXPECT_EQ(base->Text(), "ATM");
  EXPECT_EQ(MetaclassOf(base->Target()), "Class");

  const ObjectPtr interaction =
      As<model_access::Collaboration>(collaboration)->Interactions()->Item(1);
  const ObjectPtr message = As<model_access::Interaction>(interaction)->Messages()->Item(1);
  const ObjectPtr action = As<model_access::Message>(message)->Action();
  // The interaction is #5, the message #6 and the element in its action #7: what stands in an
  // action takes its place in the count like an item of a list.
  EXPECT_EQ(Id(action), "#7");
  const model_access::RefPtr call = As<model_access::CallAction>(action)->Operation();
  EXPECT_EQ(call->Text(), "dispense");
  // The operation stands after the call in the file, so the target can only be found once the
  // elements behind the call are known.
  const ObjectPtr operation = call->Target();
  EXPECT_EQ(Id(operation), "op-dispense");
  // The first ATM is the model, the second the class of the same name.
  EXPECT_EQ(Qualified(operation), "ATM::ATM::dispense");

  const model_access::ListPtr parameters = As<model_access::Operation>(operation)->Parameters();
  ASSERT_EQ(parameters->Count(), 2);
  // The class and the operation have ids of their own but still use up positions 8 and 9.
  EXPECT_EQ(Ids(parameters), "#10 #11");
  EXPECT_EQ(As<model_access::Parameter>(parameters->Item(1))->Kind(), 1);
  EXPECT_EQ(As<model_access::Parameter>(parameters->Item(1))->TypeName(), "Money");
  EXPECT_EQ(As<model_access::Parameter>(parameters->Item(2))->Kind(), 3);
  EXPECT_EQ(As<model_access::NamedElement>(parameters->Item(2))->Name(), "");
  // An empty name still adds its separator, so the qualified name ends in "::".
  EXPECT_EQ(Qualified(parameters->Item(2)), "ATM::ATM::dispense::");
  // The root's qualified name without the root leaves nothing, not even a separator.
  EXPECT_EQ(Qualified(root, false), "");
  EXPECT_EQ(Qualified(root), "ATM");
}

TEST(CvmReader, DefaultsNamesIdsAndQualifiedNames) {
  const auto document = Open(R"(<cvm version="1">
  <element metaclass="Model" name="Root">
    <packages>
      <element metaclass="Package" name="P" qualifiedName="Elsewhere::P">
        <ownedElements><element metaclass="UseCase" name="U"/></ownedElements>
      </element>
      <element metaclass="Package"/>
    </packages>
    <ownedElements>
      <element metaclass="Parameter" id="p"/>
      <element metaclass="Message" name="m">
        <action><element metaclass="CallAction" name="a"><call/></element></action>
      </element>
    </ownedElements>
  </element>
</cvm>)",
                             "some/dir/my.model.cvm");
  // The directories and the last extension are cut off; the dot inside the name stays.
  EXPECT_EQ(document->Name(), "my.model");
  const ObjectPtr root = document->Root();
  EXPECT_EQ(Id(root), "#1");
  // The use case inside the first package is #3, which makes the second package #4: the count
  // follows the order of the text, not that of a single list.
  EXPECT_EQ(Ids(As<model_access::Package>(root)->Packages()), "#2 #4");
  // The parameter is the fifth element and keeps its own id p, so the message after it is #6.
  EXPECT_EQ(Ids(As<model_access::Package>(root)->OwnedElements()), "p #6");

  // A written qualified name is taken as it is and passed on to what the element holds; without
  // the root's name in front, asking without the root changes nothing.
  EXPECT_EQ(Qualified(document->FindElementById("#2")), "Elsewhere::P");
  EXPECT_EQ(Qualified(document->FindElementById("#3")), "Elsewhere::P::U");
  EXPECT_EQ(Qualified(document->FindElementById("#3"), false), "Elsewhere::P::U");
  // An element written without a name has an empty one, and its qualified name is the holder's
  // followed by "::".
  EXPECT_EQ(Qualified(document->FindElementById("#4")), "Root::");
  EXPECT_EQ(Name(document->FindElementById("#4")), "");
  // An element in an action is named below the message that holds the action.
  EXPECT_EQ(Qualified(document->FindElementById("#7")), "Root::m::a");
  EXPECT_EQ(Qualified(document->FindElementById("#7"), false), "m::a");

  const ObjectPtr parameter = document->FindElementById("p");
  // A kind that is not written reads as 0 and a type that is not written as empty text.
  EXPECT_EQ(As<model_access::Parameter>(parameter)->Kind(), 0);
  EXPECT_EQ(As<model_access::Parameter>(parameter)->TypeName(), "");
  // A call element without attributes or text still gives a reference object with default values.
  // Only following it fails, as there is no target to find.
  const model_access::RefPtr call =
      As<model_access::CallAction>(document->FindElementById("#7"))->Operation();
  EXPECT_EQ(call->Kind(), 0);
  EXPECT_EQ(call->TargetId(), "");
  EXPECT_EQ(call->Text(), "");
  EXPECT_THROW(call->Target(), ToolError);
}

TEST(CvmReader, NamesTheModelAfterItsFileOrItsNameAttribute) {
  const char* unnamed = R"(<cvm version="1"><element metaclass="Model"/></cvm>)";
  // A path without an extension is used whole.
  EXPECT_EQ(Open(unnamed, "plain")->Name(), "plain");
  // The dot in the directory must not be taken for the start of an extension.
  EXPECT_EQ(Open(unnamed, "/a.b/c.cvm")->Name(), "c");
  // An attribute that is written but empty counts as given, so the name stays empty and the file
  // name is not used instead.
  EXPECT_EQ(Open(R"(<cvm version="1" name=""><element metaclass="Model"/></cvm>)", "x.cvm")->Name(),
            "");
}

TEST(CvmReader, RootQualifiedNameWrittenIsPassedOn) {
  const auto document = Open(R"(<cvm version="1">
  <element metaclass="Model" name="R" qualifiedName="Top::R">
    <ownedElements><element metaclass="Class" id="c" name="C"/></ownedElements>
  </element>
</cvm>)");
  EXPECT_EQ(Qualified(document->Root()), "Top::R");
  // Leaving out the root removes its whole written name "Top::R", not just the last part, so
  // nothing remains.
  EXPECT_EQ(Qualified(document->Root(), false), "");
  EXPECT_EQ(Qualified(document->FindElementById("c")), "Top::R::C");
  // For the same reason the class is just "C" here and not "R::C".
  EXPECT_EQ(Qualified(document->FindElementById("c"), false), "C");
}

TEST(CvmReader, RefsReachElementsAnywhereInDocumentOrder) {
  const auto document = Open(R"(<cvm version="1">
  <element metaclass="Model" id="root" name="M">
    <packages>
      <ref id="late"/>
      <element metaclass="Package" name="E"/>
      <ref id="late"/>
      <ref id="root"/>
    </packages>
    <ownedElements>
      <ref id="#2"/>
      <element metaclass="Package" id="late" name="L">
        <ownedElements><ref id="#2"/><ref id="late"/></ownedElements>
      </element>
      <element metaclass="Message" id="msg"><action><ref id="late"/></action></element>
    </ownedElements>
  </element>
</cvm>)");
  const auto root = As<model_access::Package>(document->Root());
  // A ref is an entry in the list at the place where it is written: the same element may be listed
  // twice, and the list may even hold its own owner. Refs take no number, so E is #2 although one
  // stands before it.
  EXPECT_EQ(Ids(root->Packages()), "late #2 late root");
  // A ref may also use the id given to an element that has none written, here #2 for E.
  EXPECT_EQ(Ids(root->OwnedElements()), "#2 late msg");
  // An element may list itself, so code that walks the lists cannot count on reaching an end.
  EXPECT_EQ(Ids(As<model_access::Package>(document->FindElementById("late"))->OwnedElements()),
            "#2 late");
  // An action may be a ref as well as an element of its own.
  EXPECT_EQ(Id(As<model_access::Message>(document->FindElementById("msg"))->Action()), "late");
  // The same element, wherever it is listed (each request gives an object of its own).
  EXPECT_EQ(Id(root->Packages()->Item(1)), Id(root->OwnedElements()->Item(2)));
  // Asked a second time, after other lists have been read, the list still gives the same items in
  // the same order.
  EXPECT_EQ(Ids(root->Packages()), "late #2 late root");
}

TEST(CvmReader, EmptyAndUnwrittenListsAreEmpty) {
  const auto document = Open(R"(<cvm version="1">
  <element metaclass="Model">
    <packages/>
    <ownedElements>
      <!-- nothing yet -->
    </ownedElements>
  </element>
</cvm>)");
  const auto root = As<model_access::Package>(document->Root());
  // The list written as an empty tag and the one holding only layout and a comment both have no
  // items.
  EXPECT_EQ(root->Packages()->Count(), 0);
  EXPECT_EQ(root->OwnedElements()->Count(), 0);
  // The root is a Model, for which no roles were written; the interface is granted all the same
  // and the list is empty.
  EXPECT_EQ(As<model_access::Collaboration>(document->Root())->Roles()->Count(), 0);
  EXPECT_THROW(root->Packages()->Item(1), ToolError);
  // A list that is not written is empty, but a single reference or action that is not written is
  // an error to ask for.
  EXPECT_THROW(As<model_access::Role>(document->Root())->Base(), ToolError);
  EXPECT_THROW(As<model_access::Message>(document->Root())->Action(), ToolError);
  // The document has one element, #1, so #2 is an id that nothing bears.
  EXPECT_THROW(document->FindElementById("#2"), ToolError);
}

TEST(CvmReader, KeepsTextsAsWritten) {
  // Split into ordinary literals and not written as a raw string, so that CR LF, tabs and UTF-8
  // bytes stand in the text exactly as spelled.
  const auto document = Open(
      "<cvm version=\"1\" name=\" spaced &amp; &lt;quoted&gt; \">\r\n"
      "<element metaclass=\"UseCase \" id=\" a b \" name=\"  two\tblanks&#10;&#9;\" "
      "type=\"x\r\ny\">\r\n"
      "<roles>\r\n"
      "<element metaclass=\"R\" id=\"r1\"><base> </base></element>\r\n"
      "<element metaclass=\"R\" id=\"r2\"><base>\r\n  line one\r\n  &#169; caf\xC3\xA9 "
      "</base></element>\r\n"
      "<element metaclass=\"R\" id=\"r3\"><base> a&lt; <!-- c -->  <![CDATA[<b> &amp;]]> <?pi x?> "
      "</base></element>\r\n"
      "<element metaclass=\"R\" id=\"r4\"><base><![CDATA[]]></base></element>\r\n"
      "</roles>\r\n"
      "</element>\r\n"
      "</cvm>\r\n");
  // Entities are decoded, and the blanks at both ends stay.
  EXPECT_EQ(document->Name(), " spaced & <quoted> ");
  const ObjectPtr root = document->Root();
  // Blanks are not trimmed from the metaclass or the id either, so "UseCase " is another metaclass
  // than "UseCase".
  EXPECT_EQ(MetaclassOf(root), "UseCase ");
  EXPECT_EQ(Id(root), " a b ");
  // XML normalises a tab written as such in an attribute to a blank, and a line break too;
  // character references keep them.
  EXPECT_EQ(Name(root), "  two blanks\n\t");
  // CR LF counts as one line break, so it becomes a single blank and not two.
  EXPECT_EQ(As<model_access::Parameter>(root)->TypeName(), "x y");
  const auto text = [&](const char* id) {
    return As<model_access::Role>(document->FindElementById(id))->Base()->Text();
  };
  // A text of nothing but white space is kept when it stands in a reference; between elements it
  // is mere layout.
  EXPECT_EQ(text("r1"), " ");
  // In element text a line break stays, with CR LF read as a line feed. The reference &#169;
  // becomes the two UTF-8 bytes C2 A9, while the bytes written directly pass through unchanged.
  EXPECT_EQ(text("r2"), "\n  line one\n  \xC2\xA9 caf\xC3\xA9 ");
  // The comment and the processing instruction vanish while the blanks around them remain: one
  // before the comment and two after it make three. Inside the CDATA section &amp; is not decoded.
  EXPECT_EQ(text("r3"), " a<   <b> &amp;  ");
  // An empty CDATA section gives empty text.
  EXPECT_EQ(text("r4"), "");
}

TEST(CvmReader, ReadsKindsOverTheWholeRange) {
  const auto document = Open(R"(<cvm version="1"><element metaclass="M"><parameters>
    <element metaclass="Parameter" kind="-2147483648"/>
    <element metaclass="Parameter" kind="2147483647"/>
    <element metaclass="Parameter" kind="+3"/>
    <element metaclass="Parameter" kind="007"/>
    <element metaclass="Parameter" kind="-0"/>
  </parameters><subject kind="-1" target="t">s</subject></element></cvm>)");
  const auto parameters = As<model_access::Operation>(document->Root())->Parameters();
  // The ends of the 32-bit range are read without overflow, a plus sign is accepted, leading zeros
  // leave the number decimal, and -0 is 0.
  const std::int32_t expected[] = {INT32_MIN, INT32_MAX, 3, 7, 0};
  ASSERT_EQ(parameters->Count(), 5);
  // Items count from 1 and the array from 0, hence i + 1.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(As<model_access::Parameter>(parameters->Item(i + 1))->Kind(), expected[i]);
  // The kind of a reference may be negative just like that of a parameter.
  EXPECT_EQ(As<model_access::Lane>(document->Root())->Subject()->Kind(), -1);
}

TEST(CvmReader, ReadsDeepNestingWithoutRecursion) {
  // Each level opens an element and a list, so a reader that called itself for each of them would
  // need a call stack far deeper than usual limits allow.
  constexpr int kDepth = 100000;
  std::string text = "<cvm version=\"1\">";
  // The written qualified name keeps the names short. Derived from unnamed packages, each would be
  // two characters longer than the one above it, reaching some 200000 characters at the bottom.
  for (int i = 0; i < kDepth; ++i)
    text += "<element metaclass=\"Package\" qualifiedName=\"q\"><packages>";
  text += "<element metaclass=\"UseCase\" id=\"deepest\"/>";
  for (int i = 0; i < kDepth; ++i) text += "</packages></element>";
  text += "</cvm>";
  const model_tool::ModelGraph graph = model_tool::ReadCvm(text, "deep.cvm");
  // One element for each package and one for the use case inside the last of them.
  ASSERT_EQ(graph.Size(), kDepth + 1u);
  const auto deepest = graph.FindById("deepest");
  ASSERT_TRUE(deepest.has_value());
  // Indexes follow document order from 0: the packages take 0 to 99999 and the use case comes
  // next.
  EXPECT_EQ(*deepest, static_cast<model_tool::ElementIndex>(kDepth));
  // The use case has neither a name nor a written qualified name, so it gets its holder's "q", the
  // separator and an empty name.
  EXPECT_EQ(graph.QualifiedName(*deepest), "q::");
  // Index kDepth - 1 is the innermost package, whose list holds the use case alone.
  const auto packages = graph.List(kDepth - 1, model_tool::ListKind::Packages);
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0], *deepest);
}

}  // namespace
