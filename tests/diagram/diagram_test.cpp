// The diagrams of a use case: DOT and Mermaid pinned on small fixtures, SVG laid out in process,
// and model texts that are syntax in each language kept as text.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../cli/cli_test_support.h"
#include "diagram/diagram_text.h"
#include "diagram/dot_diagram.h"
#include "diagram/svg_layout.h"

namespace {

using cli::Command;
using cli::Format;
using namespace cli_test;

// Draws use cases as DOT, Mermaid and SVG and checks the results in three ways. Whole outputs are
// compared with stored files, entries built by hand are searched for single edges, and drawings
// made along two different paths must agree byte for byte. Draw takes the command line's route
// from a model file to the printed diagram, while other tests call the diagram functions directly
// on an entry, a graph or a DOT text. The last table checks the escaping functions alone, one
// input and output at a time.
const std::string kDiagramFixtures = UCP_DIAGRAM_FIXTURES;
const std::string kDiagramExpected = UCP_DIAGRAM_EXPECTED;

// An empty label asks for every use case of the model, any other for that one alone. The result
// carries the exit status and both streams, so callers check the status before they trust the
// text.
CliRun Draw(const std::string& model, Format format, const std::string& label) {
  cli::CliRequest request = Request(Command::Report, model);
  request.format = format;
  if (label.empty())
    request.allUseCases = true;
  else
    request.labels = {label};
  return RunRequest(request);
}

// An empty label goes with Mermaid only, since DOT draws a single use case and the request for all
// of them would be refused.
struct GoldenCase {
  const char* name;
  const char* model;
  Format format;
  const char* label;  // "" for every use case
  const char* expected;
};

const GoldenCase kGoldenCases[] = {
    {"DotOfACollaborationAndAnActivity", UCP_CLI_FIXTURES "/formats.cvm", Format::Dot, "uc-place",
     "formats.dot"},
    {"MermaidOfEveryUseCase", UCP_CLI_FIXTURES "/formats.cvm", Format::Mermaid, "",
     "formats-mermaid.md"},
    {"DotOfNamesThatAreSyntax", UCP_DIAGRAM_FIXTURES "/hostile.cvm", Format::Dot, "uc-1",
     "hostile.dot"},
    {"MermaidOfNamesThatAreSyntax", UCP_DIAGRAM_FIXTURES "/hostile.cvm", Format::Mermaid, "",
     "hostile-mermaid.md"},
};

class GoldenDiagram : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenDiagram, IsExactlyTheExpectedFile) {
  const GoldenCase& c = GetParam();
  const CliRun run = Draw(c.model, c.format, c.label);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  // The comparison is of the whole output, so a change in spacing or in the order of lines fails
  // too, and the stored file has to change along with the drawing.
  EXPECT_EQ(run.out, ReadFile(kDiagramExpected + "/" + c.expected));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenDiagram, testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the drawing leaves out or joins to keep the layout small must lose nothing a reader
// needs: a role named as its participant, the unnamed edge of a participant its behaviour calls,
// several calls of one operation from one behaviour.
TEST(DotDiagram, NamesARoleOnlyWhereItIsNotTheParticipantsNameAndJoinsRepeatedCalls) {
  // The one behaviour of this test: it brings in all three participants and makes all the calls,
  // so each edge looked for below starts at b1. The participants become p1, p2 and p3 in the order
  // they are added: Bank, Front, Till.
  const analysis::ElementSummary lanes{"act", "paying", "Shop::paying", "Activity"};
  analysis::UseCaseEntry useCase{"Pay", "uc", "Shop::Pay", {}, {}};
  useCase.participants.push_back({"Bank",
                                  "Class",
                                  "bank",
                                  "Bank",
                                  "Shop::Bank",
                                  {lanes, {"l1", "Bank", "", "ActivityPartition"}, ""},
                                  {}});
  analysis::ParticipantEntry front{
      "Front", "Class",       "front",
      "Front", "Shop::Front", {lanes, {"l2", "front desk", "", "ActivityPartition"}, ""},
      {}};
  front.operations.push_back({"pay",
                              "pay",
                              "Shop::Front::pay",
                              {},
                              {{lanes, {"s1", "pay", "", "CallOperationAction"}, ""},
                               {lanes, {"s2", "pay again", "", "CallOperationAction"}, ""}}});
  // push_back copies the participant, so its operations have to be added before this line to be in
  // the drawing.
  useCase.participants.push_back(front);
  analysis::ParticipantEntry till{
      "Till", "Class",      "till",
      "Till", "Shop::Till", {lanes, {"l3", "Till", "", "ActivityPartition"}, ""},
      {}};
  till.operations.push_back({"open",
                             "open",
                             "Shop::Till::open",
                             {},
                             {{lanes, {"s3", "open the till", "", "CallOperationAction"}, ""}}});
  useCase.participants.push_back(till);
  const std::string dot = diagram::UseCaseDot(useCase, diagram::CallOrder());
  // The lane of p1 is called "Bank" like the participant itself, so its edge has no label. The
  // edge is still drawn, because no call leads to p1.
  EXPECT_NE(dot.find("  b1 -> p1 [style=dashed, color=gray40];\n"), std::string::npos) << dot;
  // The lane "front desk" differs from the name "Front", so the dashed edge stays to carry it,
  // although calls lead to p2 as well.
  EXPECT_NE(dot.find("  b1 -> p2 [style=dashed, color=gray40, label=\"front desk\"];\n"),
            std::string::npos)
      << dot;
  // The lane of p3 repeats the name "Till" and a call already joins b1 to it, so a dashed edge
  // would add nothing.
  EXPECT_EQ(dot.find("  b1 -> p3 ["), std::string::npos) << dot;
  // The arrow ends at the port o1, the row of the first operation, on its west side. The number is
  // 3 because the two calls of pay come before it.
  EXPECT_NE(dot.find("  b1 -> p3:o1:w [color=\"#2a5db0\", label=\"3. open the till\"];\n"),
            std::string::npos)
      << dot;
  // Calls s1 and s2 share one arrow, with a label line for each. The doubled backslash stands for
  // the two characters \n, which Graphviz reads as a line break.
  EXPECT_NE(dot.find("  b1 -> p2:o1:w [color=\"#2a5db0\", label=\"1. pay\\n2. pay again\"];\n"),
            std::string::npos)
      << dot;
  // The first and the last place found are the same, so the port is named exactly once and no
  // second arrow leads to it.
  EXPECT_EQ(dot.find("p2:o1:w"), dot.rfind("p2:o1:w")) << dot;
}

// Every text of an SVG document, one a line, as a reader of the picture sees them.
std::string SvgTexts(const std::string& svg, pugi::xml_document& document) {
  // The caller owns the document and can go on querying it after the texts are read. Parsing also
  // turns entities back into characters, so the callers compare with what is shown and not with
  // its escaped form.
  const pugi::xml_parse_result parsed = document.load_string(svg.c_str());
  EXPECT_TRUE(parsed) << parsed.description();
  std::string texts;
  // local-name() matches the element's name with or without a namespace prefix.
  for (const pugi::xpath_node& text : document.select_nodes("//*[local-name()='text']"))
    texts += std::string(text.node().child_value()) + "\n";
  return texts;
}

// Graphviz breaks a label at each \n; a line break in a name becomes one too.
TEST(SvgDiagram, ShowsEveryNameAsTextWhateverItHolds) {
  const CliRun run = Draw(kDiagramFixtures + "/hostile.cvm", Format::Svg, "uc-1");
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  pugi::xml_document document;
  const std::string texts = SvgTexts(run.out, document);
  // SvgTexts ends each text with a line break, so a string here that ends in one must reach the
  // end of its text. The string without one matches only a part. Where "&amp;" is expected, those
  // five characters are themselves in the model's name and must not be shown as a bare "&".
  for (const char* shown : {"Say \"hi\" [now] {x}\n", "second line \\n (Hostile <b>&amp;::",
                            "end\n", "graph TD; A-->B\n", "role \"a\"; %% b\n", "--> x\n",
                            "go\"[](a\nb: Map<K, V>): \\\"\n", "1: go(\"x\") ->> k2; end\n",
                            "<script>alert(1)</script>\n", "1. step }{ &lt;\n", "x(p: #35;;)\n"})
    EXPECT_NE(texts.find(shown), std::string::npos) << shown << " is not in:\n" << texts;
  // A name is never markup of the picture.
  EXPECT_TRUE(document.select_nodes("//*[local-name()='script']").empty());
}

TEST(SvgDiagram, NamesEveryElementOfTheReport) {
  const CliRun run = Draw(kFixtures + "/formats.cvm", Format::Svg, "Place Order");
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  pugi::xml_document document;
  const std::string texts = SvgTexts(run.out, document);
  // A string with a line break inside asks for two texts in a row, as a name followed by its
  // metaclass. The numbers tell two sequences apart: "1: pay" and "1. pay again" both come first,
  // each in its own.
  for (const char* shown :
       {"Place Order (Shop::Place Order)\n", "ordering\nCollaboration\n", "paying\nActivity\n",
        "Customer\n(Actor)\n", "Shop_Front\n(Class)\n",
        "pay(amount: Money, card: List<Card>): Boolean\n", "Pay, Inc.\n(Class)\n", "charge()\n",
        "buyer\n", "front\n", "bank lane\n", "1: pay\n", "1. pay again\n", "2. charge card\n"})
    EXPECT_NE(texts.find(shown), std::string::npos) << shown << " is not in:\n" << texts;
  // The operation no participant owns is a loose end, not part of the picture.
  EXPECT_EQ(texts.find("audit"), std::string::npos);
}

// The arrow has no target, so the graph cannot be parsed. The wording of the error is Graphviz's
// own, so only its presence is checked.
TEST(SvgLayout, SaysWhatGraphvizFoundInABrokenGraph) {
  const diagram::SvgResult result = diagram::LayOutAsSvg("digraph { a -> ; }");
  EXPECT_EQ(result.svg, "");
  EXPECT_NE(result.error, "");
  // A good graph after a broken one is drawn.
  EXPECT_NE(diagram::LayOutAsSvg("digraph { a -> b }").svg.find("<svg"), std::string::npos);
}

// Graphviz is handed a use case's graph as data, not as its DOT text: the drawing must be the
// same to the byte as that of the text, names that are syntax and links included.
TEST(SvgLayout, DrawsAGraphAsDataExactlyAsItsDotText) {
  // Both pairs must have the same type for the braced list to compile, which is why the second
  // path is made a std::string first.
  for (const auto& [model, label] :
       {std::pair{kDiagramFixtures + "/hostile.cvm", "uc-1"},
        std::pair{std::string(UCP_CLI_FIXTURES) + "/formats.cvm", "uc-place"}}) {
    const CliRun svg = Draw(model, Format::Svg, label);
    const CliRun dot = Draw(model, Format::Dot, label);
    ASSERT_EQ(svg.status, cli::kExitOk) << svg.err;
    EXPECT_EQ(svg.out, diagram::LayOutAsSvg(dot.out).svg) << model;
  }
  // The names of this entry hold quotes, an ampersand, angle brackets, a backslash and a line
  // break, each of which DOT or SVG must escape.
  analysis::UseCaseEntry useCase{"Pay \"now\" & <later>", "uc", "Shop::Pay", {}, {}};
  const analysis::ElementSummary lanes{"act", "pay\\ing", "Shop::paying", "Activity"};
  analysis::ParticipantEntry bank{"Bank \"B\"",
                                  "Class",
                                  "bank",
                                  "Bank",
                                  "Shop::Bank",
                                  {lanes, {"l1", "bank\nlane", "", "ActivityPartition"}, ""},
                                  {}};
  bank.operations.push_back({"charge",
                             "charge",
                             "Shop::Bank::charge",
                             {{"amount", "Money", 1}, {"", "Boolean", 3}},
                             {{lanes, {"s1", "charge \"it\"", "", "CallOperationAction"}, ""}}});
  useCase.participants.push_back(bank);
  diagram::DiagramLinks links;
  // The quotes and the ampersand in this address test the escaping of a link, which goes into an
  // attribute and not into a label.
  links.participant = [](const analysis::ParticipantEntry&) { return "../p/1.html?a=\"b\"&c"; };
  links.operation = [](const analysis::ParticipantEntry&, const analysis::OperationEntry&) {
    return "../p/1.html#o1";
  };
  // One graph takes both paths: laid out directly, and written as DOT text that Graphviz then
  // parses.
  const diagram::DotGraph graph = diagram::UseCaseGraph(useCase, diagram::CallOrder(), links);
  const diagram::SvgResult asData = diagram::LayOutAsSvg(graph);
  // A failed layout gives an empty SVG, so two failures would compare as equal if the error were
  // not checked first.
  ASSERT_EQ(asData.error, "");
  EXPECT_EQ(asData.svg, diagram::LayOutAsSvg(diagram::DotText(graph)).svg);
}

// The program prints Graphviz's coordinates itself: every diagram of the examples and fixtures
// must be the same to the byte as with Graphviz's own printing.
TEST(SvgLayout, PrintsCoordinatesAsGraphvizItselfDoes) {
  std::vector<std::pair<std::string, std::string>> diagrams = {
      {kDiagramFixtures + "/hostile.cvm", "uc-1"},
      {std::string(UCP_CLI_FIXTURES) + "/formats.cvm", "uc-place"}};
  // The labels of the examples are read from the output of the list command, one a line, so a use
  // case added to one of these models is tested without a change here.
  for (const char* example : {"/atm.cvm", "/library-loans.cvm", "/online-shop.cvm"}) {
    const std::string model = std::string(UCP_EXAMPLES) + example;
    const CliRun list = RunRequest(Request(Command::List, model));
    ASSERT_EQ(list.status, cli::kExitOk) << list.err;
    std::istringstream labels(list.out);
    for (std::string label; std::getline(labels, label);) diagrams.emplace_back(model, label);
  }
  for (const auto& [model, label] : diagrams) {
    const CliRun dot = Draw(model, Format::Dot, label);
    ASSERT_EQ(dot.status, cli::kExitOk) << model << " " << label << ": " << dot.err;
    const diagram::SvgResult printed = diagram::LayOutAsSvg(dot.out);
    ASSERT_EQ(printed.error, "") << label;
    // The same DOT text is laid out twice, and only the printing of the coordinates is meant to
    // differ between the two calls.
    EXPECT_EQ(printed.svg, diagram::LayOutAsSvgPrintedByGraphviz(dot.out).svg) << label;
  }
}

// The function to test is part of the case, so one table serves all the escaping functions that
// take a view and return a string.
struct TextCase {
  const char* name;
  std::string (*escape)(std::string_view);
  std::string text;
  std::string escaped;
};

// A byte that is not valid UTF-8 becomes one replacement character, EF BF BD: the overlong C0 AF
// gives two, and so does the cut-off E2 82. Graphviz labels double a backslash, drop a carriage
// return and turn a tab into a space. Mermaid text writes a character of its syntax as its decimal
// code, ';' as "#59;". HTML keeps line breaks and tabs but turns 01 and 7F into spaces. Literals
// are split after a hex escape because a following letter such as 'b' would be read as another
// digit of it.
const TextCase kTextCases[] = {
    {"Utf8KeepsCharacters", diagram::ValidUtf8, "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC",
     "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
    {"Utf8ReplacesStrayAndOverlongBytes", diagram::ValidUtf8,
     "a\xFF"
     "b\xC0\xAF"
     "c\xE2\x82",
     "a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD\xEF\xBF\xBD"
     "c\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"GraphvizEscapesBackslashesBreaksAndEntities", diagram::GraphvizLabel, "a\"b\\c\nd\re\tf&amp;",
     "a\"b\\\\c\\nde f&amp;amp;"},
    {"GraphvizInvalidUtf8", diagram::GraphvizLabel, "x\xFE", "x\xEF\xBF\xBD"},
    {"MermaidSyntaxCharacters", diagram::MermaidText, "a;b:c\"d[e]f{g}h|i<j>k#l%m\nn",
     "a#59;b#58;c#34;d#91;e#93;f#123;g#125;h#124;i#60;j#62;k#35;l#37;m n"},
    {"MermaidKeepsPlainTextAndUtf8", diagram::MermaidText, "Pay (2), Inc. \xC3\xA9",
     "Pay (2), Inc. \xC3\xA9"},
    {"HtmlMarkupAndQuotes", diagram::HtmlText, "<a href='x'>\"&amp;\"</a>",
     "&lt;a href=&#39;x&#39;&gt;&quot;&amp;amp;&quot;&lt;/a&gt;"},
    {"HtmlControlCharacters", diagram::HtmlText,
     "a\x01"
     "b\nc\x7F",
     "a b\nc "},
    {"HtmlUtf8AmongPlainRuns", diagram::HtmlText,
     "plain \xC3\xA9t\xC3\xA9 \xFF"
     "x<\xE2\x82"
     "\ty",
     "plain \xC3\xA9t\xC3\xA9 \xEF\xBF\xBDx&lt;\xEF\xBF\xBD\xEF\xBF\xBD\ty"},
};

class DiagramText : public testing::TestWithParam<TextCase> {};

TEST_P(DiagramText, EscapesForItsSyntax) {
  EXPECT_EQ(GetParam().escape(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(Texts, DiagramText, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
