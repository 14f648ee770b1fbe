// UML 1.x files of particular exporters: Umbrello's header names the metamodel by an href that
// is no model reference, and Visual Paradigm writes non-ASCII characters as Java escapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/load_notes.h"
#include "report_harness.h"

namespace {

std::vector<std::string> FormattedNotes(const model_tool::ModelGraph& graph) {
  std::vector<std::string> notes;
  for (const model_tool::LoadNote& note : graph.Notes())
    notes.push_back(model_tool::FormatNote(note));
  return notes;
}

struct ExporterFixtureCase {
  const char* file;
  std::vector<std::string> labels;
  std::string report;
};

void PrintTo(const ExporterFixtureCase& c, std::ostream* out) { *out << c.file; }

class Uml1ExporterFixtureTest : public ::testing::TestWithParam<ExporterFixtureCase> {};

// Each opens without a note and without a warning, with its exact list and report.
TEST_P(Uml1ExporterFixtureTest, OpensWithoutANote) {
  const ExporterFixtureCase& c = GetParam();
  const std::string path = uml1_test::Fixture(c.file);
  const uml1_test::EngineRun run = uml1_test::RunEngine(path);
  EXPECT_EQ(run.labels, c.labels);
  EXPECT_EQ(run.report, c.report);
  EXPECT_TRUE(run.warnings.empty());
  const model_tool::ModelGraph graph = model_tool::LoadModelFile(path);
  EXPECT_EQ(FormattedNotes(graph), std::vector<std::string>{});
  EXPECT_EQ(model_tool::NotesWarning(graph.Notes()), "");
}

const ExporterFixtureCase kExporterFixtures[] = {
    {"umbrello_style.xmi",
     {"Borrow a book (UML Model::Use Case View::Borrow a book)"},
     "\nOpening Model File: umbrello_style"
     "\n"
     "\nSelected Use Case: UML Model::Use Case View::Borrow a book"},
    {"vp_uml1_escapes.xmi",
     {"Rendre un livre \xF0\x9F\x93\x9A (Biblioth\xC3\xA8que::Rendre un livre \xF0\x9F\x93\x9A)"},
     "\nOpening Model File: vp_uml1_escapes"
     "\n"
     "\nSelected Use Case: Biblioth\xC3\xA8que::Rendre un livre \xF0\x9F\x93\x9A"
     "\nPr\xC3\xAAt (Class)"
     "\n    Operation: cl\xC3\xB4turer"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, Uml1ExporterFixtureTest, ::testing::ValuesIn(kExporterFixtures),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p != '\0' && *p != '.'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

struct HeaderCase {
  const char* title;
  std::string header;              // the XMI.header element, or nothing
  std::string content;             // what the model holds besides its use case
  std::vector<std::string> notes;  // "<category>: <id>" of each note
};

// The notes without their details, which name absolute paths.
std::vector<std::string> NoteHeads(const model_tool::ModelGraph& graph) {
  std::vector<std::string> heads;
  for (const model_tool::LoadNote& note : graph.Notes())
    heads.push_back(note.category + ": " + note.id);
  return heads;
}

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.title; }

class Uml1HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

// Nothing in XMI.header is a model reference: its hrefs are neither followed nor noted. The
// file's directory does not exist, so a followed href would be noted as not loaded.
TEST_P(Uml1HeaderTest, HrefsInTheHeaderAreNoReferences) {
  const HeaderCase& c = GetParam();
  const std::string text =
      "<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'>" + c.header +
      "<XMI.content><UML:Model xmi.id='m' name='M'><UML:Namespace.ownedElement>"
      "<UML:UseCase xmi.id='u' name='U'/>" +
      c.content + "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>";
  const model_tool::ModelGraph graph = model_tool::LoadModelText(text, "no-such-dir/model.xmi");
  EXPECT_EQ(NoteHeads(graph), c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, Uml1HeaderTest,
    ::testing::Values(
        HeaderCase{"MetamodelHref",
                   "<XMI.header><XMI.documentation><XMI.exporter>umbrello uml modeller "
                   "http://umbrello.kde.org</XMI.exporter></XMI.documentation>"
                   "<XMI.metamodel xmi.version='1.3' href='UML.xml' xmi.name='UML'/></XMI.header>",
                   "",
                   {}},
        HeaderCase{"ModelAndMetamodelHrefs",
                   "<XMI.header><XMI.model xmi.name='generated' href='/home/me/generated.xmi'/>"
                   "<XMI.metamodel xmi.name='UML' href='http://www.omg.org/UML.xml'/>"
                   "</XMI.header>",
                   "",
                   {}},
        // The same href in the model's content is a reference and is noted when not loaded.
        HeaderCase{"HrefInTheContentIsStillFollowed",
                   "<XMI.header><XMI.metamodel xmi.version='1.3' href='UML.xml'/></XMI.header>",
                   "<UML:Class xmi.id='c' name='C'><UML:GeneralizableElement.generalization>"
                   "<UML:Generalization href='UML.xml#g'/>"
                   "</UML:GeneralizableElement.generalization></UML:Class>",
                   {"href not followed: c"}}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
