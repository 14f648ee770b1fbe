// Writing a model as .cvm: the exact text for the cases the writer must get right, and the
// round trip on every model (convert, then the same list and the same reports).
#include "model_tool/formats/cvm/cvm_writer.h"

#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "model_access/tool_object.h"
#include "model_tool/formats/model_loader.h"

namespace {

using model_tool::ElementIndex;
using model_tool::ListKind;
using model_tool::ModelGraph;
using model_tool::RefKind;
using namespace cli_test;

// A root with one id the reader assigned that comes back by itself (#1), one that would not
// (#9, placed second) and must be renamed with the reference to it, an element in two lists,
// an element in no list, an action, a touched empty list, and texts with white space, quotes
// and markup characters.
ModelGraph SampleGraph() {
  ModelGraph graph;
  const ElementIndex root = graph.AddElement("Model", "#1", "M", "M");
  const ElementIndex useCase = graph.AddElement("UseCase", "#9", "A & B", "M::A & B");
  // The qualified name does not follow from any owner's, so the writer has to spell it out as an
  // attribute; the role below, whose name is its owner's plus an empty last segment, needs none.
  const ElementIndex shared = graph.AddElement("Class", "c", "Line\nbreak", "elsewhere::C");
  const ElementIndex role = graph.AddElement("ClassifierRole", "r", "", "M::A & B::");
  const ElementIndex message = graph.AddElement("Message", "msg", "1: go", "M::A & B::1: go");
  const ElementIndex action = graph.AddElement("CallAction", "act", "", "M::A & B::1: go::");
  // In no list and nobody's action, so the writer has no natural place for it: it comes out under
  // the root's steps, or the element would be lost.
  const ElementIndex orphan = graph.AddElement("Comment", "o", "\"quoted\"", "o");
  const ElementIndex parameter = graph.AddElement("Parameter", "p", " x ", "M::A & B:: x ");
  graph.Data(parameter).parameterKind = -7;
  graph.SetTypeName(parameter, "List<T>");
  graph.AppendItem(root, ListKind::OwnedElements, useCase);
  // The class is also put in the use case's operations below. Writing goes depth first and meets
  // it there first, so the full element stands under the use case and this second place in the
  // root's list becomes a ref to its id.
  graph.AppendItem(root, ListKind::OwnedElements, shared);
  graph.AppendItem(useCase, ListKind::Roles, role);
  graph.AppendItem(useCase, ListKind::Messages, message);
  graph.AppendItem(useCase, ListKind::Parameters, parameter);
  graph.AppendItem(useCase, ListKind::Operations, shared);
  // Touched but never filled: it must come out as an empty lanes element, because a list that is
  // present and empty differs from one that is absent.
  graph.TouchList(useCase, ListKind::Lanes);
  graph.SetAction(message, action);
  // The target names the use case by its old id, so it must follow the rename to _9. The text
  // checks white space at both ends: the spaces stay as they are and the tab becomes a character
  // reference.
  graph.SetRef(role, RefKind::Base, {1, "  C\t", "#9"});
  // Kind 0 with no text and no target leaves both attributes out, yet the call element itself is
  // written, so that the reference still exists.
  graph.SetRef(action, RefKind::Call, {0, "", ""});
  (void)orphan;
  graph.SetRoot(root);
  graph.SetDocumentName("Doc <1>");
  graph.Finish();
  return graph;
}

const char* const kSampleText = R"(<?xml version="1.0" encoding="UTF-8"?>
<cvm version="1" name="Doc &lt;1&gt;">
  <element metaclass="Model" name="M">
    <ownedElements>
      <element metaclass="UseCase" id="_9" name="A &amp; B">
        <roles>
          <element metaclass="ClassifierRole" id="r">
            <base kind="1" target="_9">  C&#9;</base>
          </element>
        </roles>
        <messages>
          <element metaclass="Message" id="msg" name="1: go">
            <action>
              <element metaclass="CallAction" id="act">
                <call></call>
              </element>
            </action>
          </element>
        </messages>
        <parameters>
          <element metaclass="Parameter" id="p" name=" x " kind="-7" type="List&lt;T&gt;"/>
        </parameters>
        <operations>
          <element metaclass="Class" id="c" name="Line&#10;break" qualifiedName="elsewhere::C"/>
        </operations>
        <lanes/>
      </element>
      <ref id="c"/>
    </ownedElements>
    <steps>
      <element metaclass="Comment" id="o" name="&quot;quoted&quot;" qualifiedName="o"/>
    </steps>
  </element>
</cvm>
)";

TEST(CvmWriter, WritesEachElementOnceAndKeepsIdsTextsAndReferences) {
  const std::string text = model_tool::WriteCvm(SampleGraph());
  EXPECT_EQ(text, kSampleText);

  // Matching text alone would not show that the reader understands it, so the model is loaded back
  // and the cases most easily lost are checked one by one.
  const ModelGraph back = model_tool::LoadModelText(text, "sample.cvm");
  EXPECT_EQ(back.DocumentName(), "Doc <1>");
  // Eight elements were added; a ref read as an element of its own would make nine.
  ASSERT_EQ(back.Size(), 8u);
  // The root's id was left out of the text, and the reader gives the first element #1 again.
  EXPECT_EQ(back.Data(back.Root()).id, "#1");
  const ElementIndex role = *back.FindById("r");
  EXPECT_EQ(back.QualifiedName(role), "M::A & B::");
  const model_tool::RefRecord* base = back.Ref(role, RefKind::Base);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->text, "  C\t");
  EXPECT_EQ(base->targetId, "_9");
  const ElementIndex shared = *back.FindById("c");
  // The break survives because it was written as a character reference; an XML parser turns a raw
  // line break inside an attribute into a space.
  EXPECT_EQ(back.Data(shared).name, "Line\nbreak");
  EXPECT_EQ(back.QualifiedName(shared), "elsewhere::C");
  const ElementIndex parameter = *back.FindById("p");
  EXPECT_EQ(back.Data(parameter).parameterKind, -7);
  EXPECT_EQ(back.TypeName(parameter), "List<T>");
  EXPECT_TRUE(back.HasList(*back.FindById("_9"), ListKind::Lanes));
  EXPECT_EQ(back.List(back.Root(), ListKind::OwnedElements).size(), 2u);
  // The renaming must settle after one pass: _9 is an ordinary id by now and is not renamed again.
  EXPECT_EQ(model_tool::WriteCvm(back), text) << "written again, the same bytes";
}

// An unnamed element whose qualified name the graph derives from its owner's keeps "(unnamed)"
// as its last segment: the reader, meeting no name, would derive none, so it is spelled out.
TEST(CvmWriter, SpellsOutTheQualifiedNameOfAnUnnamedElementUnderItsOwner) {
  ModelGraph graph;
  const ElementIndex root = graph.AddElement("Model", "m", "M", "M");
  const ElementIndex operation = graph.AddElementNamedUnder("Operation", "op", "run", root);
  const ElementIndex result = graph.AddUnnamedElementUnder("Parameter", "ret", operation);
  graph.AppendItem(root, ListKind::Operations, operation);
  graph.AppendItem(operation, ListKind::Parameters, result);
  graph.SetRoot(root);
  graph.Finish();
  EXPECT_EQ(graph.QualifiedName(result), "M::run::(unnamed)");
  const std::string text = model_tool::WriteCvm(graph);
  EXPECT_NE(
      text.find(R"x(<element metaclass="Parameter" id="ret" qualifiedName="M::run::(unnamed)"/>)x"),
      std::string::npos)
      << text;
  const ModelGraph back = model_tool::LoadModelText(text, "unnamed.cvm");
  EXPECT_EQ(back.QualifiedName(*back.FindById("ret")), "M::run::(unnamed)");
  // The placeholder belongs to the qualified name only; reading it back must not turn it into the
  // element's name.
  EXPECT_EQ(back.Data(*back.FindById("ret")).name, "");
}

TEST(CvmWriter, RefusesAControlCharacterThatXmlCannotCarry) {
  ModelGraph graph;
  // Only the name holds the control character. The qualified name is clean, so the message must
  // blame the name, and must show the character escaped rather than raw.
  graph.SetRoot(graph.AddElement("Model", "m", std::string("a\x01", 2), "a"));
  graph.Finish();
  try {
    model_tool::WriteCvm(graph);
    FAIL() << "written";
  } catch (const model_access::ToolError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write the model as .cvm: the name of the element 'm' 'a\\x01' holds a "
              "control character, which XML cannot carry");
  }
}

// A chain of 20001 elements, each inside the one before: a writer or reader that called itself
// once per level could run out of stack here.
TEST(CvmWriter, DeepNestingNeitherOverflowsNorChangesTheModel) {
  ModelGraph graph;
  ElementIndex parent = graph.AddElement("Model", "m", "M", "M");
  graph.SetRoot(parent);
  for (int depth = 1; depth <= 20000; ++depth) {
    // Every package has the plain qualified name P. Names built from the owner's would grow by
    // three characters a level, about 600 million characters over the whole chain.
    const ElementIndex child = graph.AddElement("Package", "p" + std::to_string(depth), "P", "P");
    graph.AppendItem(parent, ListKind::Packages, child);
    parent = child;
  }
  graph.Finish();
  const std::string text = model_tool::WriteCvm(graph);
  const ModelGraph back = model_tool::LoadModelText(text, "deep.cvm");
  EXPECT_EQ(back.Size(), graph.Size());
  EXPECT_EQ(model_tool::WriteCvm(back), text);
}

class CvmConvert : public ::testing::TestWithParam<ModelSet> {};

// Converts each model, then runs the same requests on the source and on the copy and compares
// status and standard output. Standard error is left out of the comparison.
TEST_P(CvmConvert, GivesTheSameListAndReportsOnEveryModel) {
  if (GetParam().real) UCP_SKIP_UNLESS_REAL_MODELS();
  TempDir directory("convert");
  int converted = 0;
  for (const std::string& path : ModelFiles(GetParam().directories)) {
    SCOPED_TRACE(path);
    // Numbered by the models converted so far, since files from different directories may share a
    // name. A failed conversion does not advance the count, so the next model takes the same
    // number.
    const std::string copy = directory / (std::to_string(converted) + ".cvm");
    cli::CliRequest convert = Request(cli::Command::Convert, path);
    convert.outputPath = copy;
    if (RunRequest(convert).status != cli::kExitOk) continue;  // models made to fail
    ++converted;
    // The request is taken by value: pointing it at the copy leaves the caller's own on the source
    // path, which the report request relies on when it is used a second time as JSON.
    auto sameOutput = [&](cli::CliRequest request) {
      const CliRun original = RunRequest(request);
      request.modelPath = copy;
      const CliRun again = RunRequest(request);
      EXPECT_EQ(again.status, original.status);
      EXPECT_EQ(again.out, original.out);
    };
    sameOutput(Request(cli::Command::List, path));
    cli::CliRequest report = Request(cli::Command::Report, path);
    report.allUseCases = true;
    sameOutput(report);
    report.format = cli::Format::Json;  // the Ids, names and call sites too
    sameOutput(report);
    if (path.ends_with(".cvm")) {
      sameOutput(Request(cli::Command::LooseEnds, path));
      // A .cvm written from a .cvm is the same model, so converting it again changes nothing.
      cli::CliRequest twice = Request(cli::Command::Convert, copy);
      // The input is the first copy, not the source file, whose layout may differ from the
      // writer's. Comparing the two outputs byte by byte is therefore fair.
      twice.outputPath = copy + ".again";
      ASSERT_EQ(RunRequest(twice).status, cli::kExitOk);
      EXPECT_EQ(ReadFile(copy + ".again"), ReadFile(copy));
    }
  }
  // Failed conversions are skipped and a directory that cannot be read yields no files, so without
  // this minimum the test could pass having compared nothing.
  EXPECT_GE(converted, GetParam().least)
      << "too few of the " << GetParam().name << " models converted";
}

INSTANTIATE_TEST_SUITE_P(ModelSets, CvmConvert, ::testing::ValuesIn(ModelSets()), ModelSetName);

}  // namespace
