// UML 1.x fixtures, each read through the report engine with its exact use-case list and
// report (every use case reported once, in list order; line breaks shown as "\n"). The model
// document is named after its file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model_tool/formats/load_error.h"
#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/load_notes.h"
#include "report_harness.h"

namespace {

using uml1_test::Fixture;
using uml1_test::RunEngine;

struct FixtureCase {
  const char* file;
  std::vector<std::string> labels;
  std::string report;
};

void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file; }

class Uml1FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Uml1FixtureTest, ListsAndReportsEveryUseCase) {
  const FixtureCase& c = GetParam();
  const uml1_test::EngineRun run = RunEngine(Fixture(c.file));
  EXPECT_EQ(run.labels, c.labels);
  EXPECT_EQ(run.report, c.report);
  EXPECT_TRUE(run.warnings.empty());
}

const FixtureCase kFixtures[] = {
    {"uml14_collab.xmi",
     {"Audit account (Bank::Account::Audit account)", "Deposit money (Bank::Deposit money)",
      "Close account (Bank::Close account)"},
     "\nOpening Model File: uml14_collab"
     "\n"
     "\nSelected Use Case: Bank::Account::Audit account"
     "\n"
     "\nSelected Use Case: Bank::Deposit money"
     "\nClerk (Actor)"
     "\nLedger (Interface)"
     "\n    Operation: record"
     "\n        Parameter: entry Type: ?"
     "\nAccount (Class)"
     "\n    Operation: deposit"
     "\n        Return:  Type: Boolean"
     "\n        Parameter: amount Type: Money"
     "\n    Operation: audit"
     "\n    Operation: appraise"
     "\n    Operation: insure"
     "\n"
     "\nSelected Use Case: Bank::Close account"},
    {"uml14_activity.xmi",
     {"Check out (Shop::Check out)", "Fill the cart (Shop::Fill the cart)", "Browse (Shop::Browse)",
      "Return goods (Shop::Return goods)"},
     "\nOpening Model File: uml14_activity"
     "\n"
     "\nSelected Use Case: Shop::Check out"
     "\nCheckoutController (Class)"
     "\n    Operation: confirm"
     "\n    Operation: cancel"
     "\nCustomer (by name) (Actor)"
     "\nPayment (Class)"
     "\n    Operation: charge"
     "\n        Parameter: amount Type: Money"
     "\n"
     "\nSelected Use Case: Shop::Fill the cart"
     "\nCart (by name) (Class)"
     "\n    Operation: add"
     "\n        Parameter: item Type: Item"
     "\n"
     "\nSelected Use Case: Shop::Browse"
     "\nCart (Class)"
     "\n    Operation: total"
     "\n        Return: total Type: Money"
     "\n"
     "\nSelected Use Case: Shop::Return goods"
     "\nCustomer (by name) (Actor)"
     "\nPayment (Class)"},
    {"uml13_xmi10_longnames.xmi",
     {"Join (Library::Join)", "Reserve a book (Library::Lending::Reserve a book)"},
     "\nOpening Model File: uml13_xmi10_longnames"
     "\n"
     "\nSelected Use Case: Library::Join"
     "\nRegister (Class)"
     "\n    Operation: enrol"
     "\n"
     "\nSelected Use Case: Library::Lending::Reserve a book"
     "\nMember (Actor)"
     "\nCatalogue (Class)"
     "\n    Operation: reserve"
     "\n        Parameter: title Type: String"
     "\n        Return: return Type: "},
    {"rose_unprefixed.xmi",
     {"Pay (Caf\xc3\xa9 system::Component View::Pay)",
      "Order a caf\xc3\xa9 cr\xc3\xa9me (Caf\xc3\xa9 system::Component View::Order a caf\xc3\xa9 "
      "cr\xc3\xa9me)"},
     "\nOpening Model File: rose_unprefixed"
     "\n"
     "\nSelected Use Case: Caf\xc3\xa9 system::Component View::Pay"
     "\nTill (Class)"
     "\n    Operation: ring"
     "\n        Parameter: price Type: Euro"
     "\n"
     "\nSelected Use Case: Caf\xc3\xa9 system::Component View::Order a caf\xc3\xa9 cr\xc3\xa9me"
     "\nTill (Class)"},
    {"magicdraw_style.xmi",
     {"Search Timecards (Data::timecards::Search Timecards)"},
     "\nOpening Model File: magicdraw_style"
     "\n"
     "\nSelected Use Case: Data::timecards::Search Timecards"
     "\nSearchController (Class)"
     "\n    Operation: populateSearchScreen"
     "\n        Parameter: submitter Type: String"},
    {"ea13_style.xmi",
     {"Order a caf\xc3\xa9 cr\xc3\xa9me (EA Model::Caf\xc3\xa9 orders::Order a caf\xc3\xa9 "
      "cr\xc3\xa9me)"},
     "\nOpening Model File: ea13_style"
     "\n"
     "\nSelected Use Case: EA Model::Caf\xc3\xa9 orders::Order a caf\xc3\xa9 cr\xc3\xa9me"
     "\nOrder (Class)"},
};

// The fixture made large: many packages, each with a class, written in the file's dialect at the
// head of its first namespace, before the fixture's own elements.
std::string Padded(const std::string& file) {
  std::ifstream in(Fixture(file), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string wrapper = "Namespace.ownedElement>";
  const std::size_t end = text.find(wrapper) + wrapper.size();
  const std::size_t open = text.rfind('<', end);
  const std::string prefix = text.substr(open + 1, end - wrapper.size() - open - 1);
  const std::string package =
      prefix == "Foundation.Core." ? "Model_Management.Package" : prefix + "Package";
  std::string padding;
  for (int p = 0; p < 90000; ++p) {
    const std::string n = std::to_string(p);
    padding += "<" + package + " xmi.id='pad" + n + "' name='Pad" + n + "'><" + prefix + wrapper +
               "<" + prefix + "Class xmi.id='padc" + n + "' name='Pad" + n + "'/></" + prefix +
               wrapper + "</" + package + ">";
  }
  return text.insert(end, padding);
}

// A large file's definitions are mapped in runs side by side, and what each run writes is made
// good in order: the fixture made large lists and reports the same.
TEST_P(Uml1FixtureTest, ReadsTheSameWhenLarge) {
  const FixtureCase& c = GetParam();
  const uml1_test::EngineRun run = uml1_test::RunEngineOnText(Padded(c.file), c.file);
  EXPECT_EQ(run.labels, c.labels);
  EXPECT_EQ(run.report, c.report);
  EXPECT_TRUE(run.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Uml1FixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p != '\0' && *p != '.'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A model with one of each thing the reader passes over or cannot resolve.
std::string LooseEnds(const std::string& padding = "") {
  return "<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'"
         " xmlns:UML2='org.omg.xmi.namespace.UML2'><XMI.content>"
         "<UML:Model xmi.id='m' name='M'><UML:Namespace.ownedElement>"
         "<UML:Class xmi.id='a' name='Twin'/>" +
         padding +
         "<UML:Actor xmi.id='b' name='Twin'/>"
         "<UML:Class xmi.id='c' name='C'><UML:Classifier.feature><UML:Operation xmi.id='op' "
         "name='op'>"
         "<UML:BehavioralFeature.parameter><UML:Parameter xmi.id='p' name='p' type='lost-type'/>"
         "</UML:BehavioralFeature.parameter></UML:Operation></UML:Classifier.feature></UML:Class>"
         "<UML:UseCase xmi.id='uc' name='U'><UML:Namespace.ownedElement>"
         "<UML:Collaboration xmi.id='col' name='K'><UML:Namespace.ownedElement>"
         "<UML:ClassifierRole xmi.id='r' name='r' base='lost-base'/>"
         "</UML:Namespace.ownedElement><UML:Collaboration.interaction><UML:Interaction xmi.id='i'>"
         "<UML:Interaction.message><UML:Message xmi.id='msg' action='lost-action'/>"
         "<UML:Message xmi.id='msg2' action='call'/></UML:Interaction.message>"
         "</UML:Interaction></UML:Collaboration.interaction></UML:Collaboration>"
         "<UML:ActivityGraph xmi.id='ag' context='lost-context'><UML:ActivityGraph.partition>"
         "<UML:Partition xmi.id='lane' "
         "name='Twin'/></UML:ActivityGraph.partition></UML:ActivityGraph>"
         "</UML:Namespace.ownedElement></UML:UseCase>"
         "<UML:CallAction xmi.id='call' operation='lost-operation'/>"
         "<UML2:Activity xmi.id='x' name='hybrid'/>"
         "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>";
}

// What the reader passes over or cannot resolve is kept, one note each, with the element's Id.
TEST(Uml1LoadNotes, EverySkipIsRecorded) {
  const model_tool::ModelGraph graph = model_tool::LoadModelText(LooseEnds(), "loose.xmi");
  std::vector<std::string> notes;
  for (const model_tool::LoadNote& note : graph.Notes())
    notes.push_back(model_tool::FormatNote(note));
  EXPECT_EQ(
      notes,
      (std::vector<std::string>{
          "element skipped: 'x': the UML 2 element 'UML2:Activity' of a UML 1.x file is passed "
          "over",
          "reference unresolved: 'p': the type 'lost-type' names no element",
          "reference unresolved: 'r': the base 'lost-base' names no element",
          "reference unresolved: 'msg': the action 'lost-action' names no element",
          "reference unresolved: 'call': the operation 'lost-operation' names no element",
          "reference unresolved: 'ag': the context 'lost-context' names no element",
          "reference ambiguous: 'lane': the partition 'Twin' has the name of 2 classifiers; it "
          "stands for none"}));
}

// Where the file has no single top-level model, a model named after the file holds what it has.
TEST(Uml1Root, SeveralModelsOrNoneAreHeldByAModelNamedAfterTheFile) {
  const std::string head =
      "<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'><XMI.content>";
  const std::string tail = "</XMI.content></XMI>";
  const uml1_test::EngineRun two = uml1_test::RunEngineOnText(
      head +
          "<UML:Model xmi.id='a' name='A'><UML:Namespace.ownedElement><UML:UseCase xmi.id='u1' "
          "name='U1'/>"
          "</UML:Namespace.ownedElement></UML:Model>"
          "<UML:Model xmi.id='b' name='B'><UML:Namespace.ownedElement><UML:UseCase xmi.id='u2' "
          "name='U2'/>"
          "</UML:Namespace.ownedElement></UML:Model>" +
          tail,
      "two.xmi");
  EXPECT_EQ(two.labels, (std::vector<std::string>{"U1 (two::A::U1)", "U2 (two::B::U2)"}));

  const uml1_test::EngineRun loose = uml1_test::RunEngineOnText(
      head + "<UML:UseCase xmi.id='u' name='Alone'/>" + tail, "loose.xmi");
  EXPECT_EQ(loose.labels, (std::vector<std::string>{"Alone (loose::Alone)"}));
  EXPECT_EQ(loose.report, "\nOpening Model File: loose\n\nSelected Use Case: loose::Alone");

  try {
    model_tool::LoadModelText(head + tail, "dir/empty.xmi");
    ADD_FAILURE() << "an XMI file without content was loaded";
  } catch (const model_tool::LoadError& error) {
    EXPECT_STREQ(error.what(),
                 "dir/empty.xmi: the XMI file holds no UML model: its content is empty");
  }
}

std::string NestedPackages(int depth, const std::string& name) {
  std::string text = "<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'><XMI.content>";
  for (int i = 0; i < depth; ++i)
    text += "<UML:Package xmi.id='p" + std::to_string(i) + "' name='" + name +
            "'><UML:Namespace.ownedElement>";
  text += "<UML:UseCase xmi.id='deepest' name='Deep'/>";
  for (int i = 0; i < depth; ++i) text += "</UML:Namespace.ownedElement></UML:Package>";
  return text + "</XMI.content></XMI>";
}

// Deep nesting is read without recursion and in memory linear in its depth; unnamed elements,
// whose qualified names are written out, nested so deeply that those names alone would exhaust
// memory are refused with a message.
TEST(Uml1DeepNesting, IsReadOrRefusedWithoutExhaustingMemory) {
  const model_tool::ModelGraph graph =
      model_tool::LoadModelText(NestedPackages(50000, "p"), "deep.xmi");
  const auto deepest = graph.FindById("deepest");
  ASSERT_TRUE(deepest.has_value());
  EXPECT_EQ(graph.QualifiedName(*deepest).size(), 50000 * 3 + 4);
  EXPECT_EQ(graph.RelativeQualifiedName(*deepest).size(), 49999 * 3 + 4);
  try {
    model_tool::LoadModelText(NestedPackages(10000, ""), "deeper.xmi");
    ADD_FAILURE() << "a model of unnamed packages nested 10000 deep was loaded";
  } catch (const model_tool::LoadError& error) {
    EXPECT_STREQ(
        error.what(),
        "deeper.xmi: the model nests too deeply: its qualified names would take more than 64 MiB");
  }
}

}  // namespace

namespace {

std::vector<std::string> BehaviourNames(const model_tool::ModelGraph& graph, const char* id) {
  std::vector<std::string> names;
  for (model_tool::ElementIndex behaviour :
       graph.List(*graph.FindById(id), model_tool::ListKind::Behaviours))
    names.emplace_back(graph.Data(behaviour).name.View());
  return names;
}

// A use case's behaviours include the machines written anywhere within it, but not those of a
// use case nested in it, those nested in another machine, or those behind XMI's own elements.
TEST(Uml1Behaviours, MachinesWrittenWithinAUseCaseAreItsOwnOnly) {
  const model_tool::ModelGraph graph = model_tool::LoadModelText(
      std::string_view(
          "<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'><XMI.content>"
          "<UML:Model xmi.id='m' name='M'><UML:Namespace.ownedElement>"
          "<UML:UseCase xmi.id='u' name='U'><UML:Namespace.ownedElement>"
          "<UML:Class xmi.id='c' name='C'><UML:Namespace.ownedElement>"
          "<UML:ActivityGraph xmi.id='deep' name='Deep'/>"
          "</UML:Namespace.ownedElement></UML:Class>"
          "<UML:UseCase xmi.id='v' name='V'><UML:Namespace.ownedElement>"
          "<UML:StateMachine xmi.id='inner' name='OfV'/>"
          "</UML:Namespace.ownedElement></UML:UseCase>"
          "<UML:StateMachine xmi.id='outer' name='Outer'><UML:Namespace.ownedElement>"
          "<UML:StateMachine xmi.id='within' name='WithinOuter'/>"
          "</UML:Namespace.ownedElement></UML:StateMachine>"
          "</UML:Namespace.ownedElement>"
          "<XMI.content><UML:StateMachine xmi.id='hidden' name='Hidden'/></XMI.content>"
          "</UML:UseCase>"
          "</UML:Namespace.ownedElement></UML:Model>"
          "</XMI.content></XMI>"),
      "machines.xmi");
  EXPECT_EQ(BehaviourNames(graph, "u"), (std::vector<std::string>{"Deep", "Outer"}));
  EXPECT_EQ(BehaviourNames(graph, "v"), (std::vector<std::string>{"OfV"}));
}

// A state that two machines reach is given its steps by the first only: its entry action and the
// call of the event it defers once each, whether the machines are mapped in one run or, in a large
// file, in runs side by side.
TEST(Uml1Behaviours, AStateOfTwoMachinesHasItsStepsOnce) {
  auto model = [](const std::string& padding) {
    return "<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'><XMI.content>"
           "<UML:Model xmi.id='m' name='M'><UML:Namespace.ownedElement>"
           "<UML:Class xmi.id='c' name='C'><UML:Classifier.feature>"
           "<UML:Operation xmi.id='op' name='op'/></UML:Classifier.feature></UML:Class>"
           "<UML:ActivityGraph xmi.id='first' name='First'><UML:StateMachine.top>"
           "<UML:CompositeState xmi.id='top' name='Top'><UML:CompositeState.subvertex>"
           "<UML:ActionState xmi.id='s' name='S'><UML:State.entry>"
           "<UML:CallAction xmi.id='call' name='call' operation='op'/></UML:State.entry>"
           "<UML:State.deferrableEvent><UML:CallEvent xmi.idref='ev'/></UML:State.deferrableEvent>"
           "</UML:ActionState></UML:CompositeState.subvertex></UML:CompositeState>"
           "</UML:StateMachine.top></UML:ActivityGraph>" +
           padding +
           "<UML:ActivityGraph xmi.id='second' name='Second'><UML:StateMachine.top>"
           "<UML:CompositeState xmi.idref='top'/></UML:StateMachine.top></UML:ActivityGraph>"
           "<UML:CallEvent xmi.id='ev' name='ev' operation='op'/>"
           "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>";
  };
  std::string padding;
  for (int p = 0; p < 90000; ++p) {
    const std::string n = std::to_string(p);
    padding += "<UML:Package xmi.id='pad" + n +
               "'><UML:Namespace.ownedElement><UML:Class xmi.id='padc" + n +
               "'/></UML:Namespace.ownedElement></UML:Package>";
  }
  for (const std::string& text : {model(""), model(padding)}) {
    const model_tool::ModelGraph graph = model_tool::LoadModelText(text, "machines.xmi");
    std::vector<std::string> steps;
    for (model_tool::ElementIndex step :
         graph.List(*graph.FindById("s"), model_tool::ListKind::Steps))
      steps.push_back(graph.MetaclassName(graph.Data(step).metaclass) + " " +
                      std::string(graph.Data(step).name.View()));
    EXPECT_EQ(steps, (std::vector<std::string>{"CallAction call", "CallAction ev"})) << text.size();
    EXPECT_EQ(graph.List(*graph.FindById("second"), model_tool::ListKind::Nodes).size(), 2U);
  }
}

// A large file's elements are read in parts, side by side, before they are walked, and its
// definitions are mapped in runs side by side: with many packages between its first class and the
// rest, each holding a call that names no operation, the elements after them lie in other parts
// than their owner, and are read and noted as in the small file, the calls' notes in their order.
TEST(Uml1LargeFile, ReadsItsElementsInPartsAsInTurn) {
  std::string padding;
  std::vector<std::string> paddingNotes;
  for (int p = 0; p < 90000; ++p) {
    const std::string n = std::to_string(p);
    padding += "<UML:Package xmi.id='pad" + n + "' name='Pad" + n +
               "'><UML:Namespace.ownedElement><UML:CallAction xmi.id='padc" + n + "' name='Pad" +
               n + "' operation='lost" + n + "'/></UML:Namespace.ownedElement></UML:Package>";
    paddingNotes.push_back("reference unresolved: 'padc" + n + "': the operation 'lost" + n +
                           "' names no element");
  }
  const model_tool::ModelGraph small = model_tool::LoadModelText(LooseEnds(), "loose.xmi");
  const model_tool::ModelGraph large = model_tool::LoadModelText(LooseEnds(padding), "loose.xmi");
  auto notes = [](const model_tool::ModelGraph& graph) {
    std::vector<std::string> out;
    for (const model_tool::LoadNote& note : graph.Notes())
      out.push_back(model_tool::FormatNote(note));
    return out;
  };
  // The skipped element is noted as the file is indexed, before the calls are mapped.
  std::vector<std::string> expected = notes(small);
  expected.insert(expected.begin() + 1, paddingNotes.begin(), paddingNotes.end());
  EXPECT_EQ(notes(large), expected);
  for (const char* id : {"m", "a", "b", "c", "op", "p", "uc", "col", "r", "i", "msg", "msg2", "ag",
                         "lane", "call"}) {
    const std::optional<model_tool::ElementIndex> inSmall = small.FindById(id);
    const std::optional<model_tool::ElementIndex> inLarge = large.FindById(id);
    ASSERT_TRUE(inSmall && inLarge) << id;
    EXPECT_EQ(large.QualifiedName(*inLarge), small.QualifiedName(*inSmall)) << id;
    EXPECT_EQ(large.MetaclassName(large.Data(*inLarge).metaclass),
              small.MetaclassName(small.Data(*inSmall).metaclass))
        << id;
  }
  EXPECT_FALSE(large.FindById("x")) << "the UML 2 element is passed over";
  const std::optional<model_tool::ElementIndex> last = large.FindById("padc89999");
  ASSERT_TRUE(last);
  EXPECT_EQ(large.QualifiedName(*last), "M::Pad89999::Pad89999");
}

}  // namespace
