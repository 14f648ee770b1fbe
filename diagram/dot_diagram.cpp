// The graph of a use case's diagram, and its DOT text.
#include "diagram/dot_diagram.h"

#include <map>
#include <utility>
#include <vector>

#include "diagram/diagram_text.h"
#include "diagram/use_case_calls.h"

namespace diagram {

namespace {

using Form = DotAttribute::Form;

DotAttribute Bare(const char* name, std::string value) {
  return {name, std::move(value), Form::Bare};
}

DotAttribute Label(std::string_view text) { return {"label", GraphvizLabel(text), Form::Quoted}; }

std::string NamedOr(const analysis::ElementSummary& element) {
  if (!element.name.empty()) return element.name;
  return "(unnamed " + element.metaclass + ")";
}

// Text in a cell of an HTML-like label, a line break as <BR/>.
std::string HtmlLabel(std::string_view text) {
  std::string label;
  for (const char c : HtmlText(text)) {
    if (c == '\n')
      label += "<BR/>";
    else
      label += c;
  }
  return label;
}

// A cell's link: its tooltip is what it shows; its id is named, since Graphviz would number it
// by a count it keeps over the whole process, and a page would depend on what was drawn before.
std::string Href(const std::string& url, const std::string& id, std::string_view shown) {
  if (url.empty()) return {};
  return " HREF=\"" + HtmlText(url) + "\" TOOLTIP=\"" + HtmlText(shown) + "\" ID=\"" + id + "\"";
}

}  // namespace

DotGraph UseCaseGraph(const analysis::UseCaseEntry& useCase, const CallOrder& order,
                      const DiagramLinks& links) {
  // Arial, which Graphviz measures by Helvetica's widths, is one family name in the SVG: the
  // window's SVG renderer takes "Helvetica,sans-Serif" for a single name it lacks.
  DotGraph graph;
  graph.name = "use_case";
  graph.graph = {Bare("rankdir", "LR"),
                 {"charset", "UTF-8", Form::Quoted},
                 {"fontname", "Arial", Form::Quoted},
                 Bare("nodesep", "0.15"),
                 Bare("ranksep", "0.5")};
  graph.nodeDefaults = {
      {"fontname", "Arial", Form::Quoted}, Bare("fontsize", "10"), Bare("shape", "box")};
  graph.edgeDefaults = {{"fontname", "Arial", Form::Quoted}, Bare("fontsize", "9")};
  std::vector<DotStatement>& statements = graph.statements;
  statements.push_back({"uc", {}, {}, {Bare("shape", "ellipse"), Label(useCase.label)}});
  const std::vector<DrawnBehaviour> behaviours = ArrangeUseCase(useCase, order);
  for (std::size_t b = 0; b < behaviours.size(); ++b) {
    const analysis::ElementSummary& behaviour = *behaviours[b].behaviour;
    const std::string node = "b" + std::to_string(b + 1);
    statements.push_back(
        {node,
         {},
         {},
         {Bare("style", "rounded"), Label(NamedOr(behaviour) + "\n" + behaviour.metaclass)}});
    statements.push_back({"uc", node, {}, {}});
  }
  // A participant is one node, its called operations rows of it: the layout's work grows with
  // nodes and edges, and a class box with its operations is what a reader expects.
  for (std::size_t p = 0; p < useCase.participants.size(); ++p) {
    const analysis::ParticipantEntry& participant = useCase.participants[p];
    const std::string url = links.participant ? links.participant(participant) : "";
    std::string table =
        "<TABLE BORDER=\"0\" CELLBORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"4\"><TR><TD "
        "BGCOLOR=\"#eef3fb\"" +
        Href(url, "p" + std::to_string(p + 1), participant.text) + ">" +
        HtmlLabel(participant.text + "\n(" + participant.metaclass + ")") + "</TD></TR>";
    for (std::size_t o = 0; o < participant.operations.size(); ++o) {
      const analysis::OperationEntry& operation = participant.operations[o];
      const std::string opUrl = links.operation ? links.operation(participant, operation) : "";
      const std::string port = "o" + std::to_string(o + 1);
      const std::string signature = OperationSignature(operation);
      table += "<TR><TD PORT=\"" + port + "\" ALIGN=\"LEFT\"" +
               Href(opUrl, "p" + std::to_string(p + 1) + port, signature) + ">" +
               HtmlLabel(signature) + "</TD></TR>";
    }
    table += "</TABLE>";
    statements.push_back({"p" + std::to_string(p + 1),
                          {},
                          {},
                          {Bare("shape", "plain"), {"label", std::move(table), Form::Html}}});
  }
  for (std::size_t b = 0; b < behaviours.size(); ++b) {
    const std::string node = "b" + std::to_string(b + 1);
    // The role or lane that brings a participant in is named on the edge unless it bears the
    // participant's own name: a label costs the layout a node of its own. An edge with no name
    // is left out where the behaviour calls the participant: its calls' edges show that it
    // takes part, and the layout's work grows with every edge.
    std::vector<bool> called(useCase.participants.size(), false);
    for (const DrawnCall& call : behaviours[b].calls) called[call.participant] = true;
    for (const std::size_t p : behaviours[b].participants) {
      const analysis::ParticipantEntry& participant = useCase.participants[p];
      const std::string through = NamedOr(participant.broughtInBy.through);
      if (through == participant.text && called[p]) continue;
      DotStatement edge{node,
                        "p" + std::to_string(p + 1),
                        {},
                        {Bare("style", "dashed"), Bare("color", "gray40")}};
      if (through != participant.text) edge.attributes.push_back(Label(through));
      statements.push_back(std::move(edge));
    }
    // A message's name tells its place in its interaction; a step is numbered in its behaviour.
    // The calls of one operation share an edge, a line of its label each, in the order called.
    const bool numbered = behaviours[b].behaviour->metaclass != "Collaboration";
    std::vector<std::pair<std::size_t, std::size_t>> targets;
    std::map<std::pair<std::size_t, std::size_t>, std::string> labels;
    std::size_t number = 0;
    for (const DrawnCall& call : behaviours[b].calls) {
      const std::pair<std::size_t, std::size_t> target{call.participant, call.operation};
      std::string& label = labels[target];
      if (label.empty())
        targets.push_back(target);
      else
        label += "\n";
      label += (numbered ? std::to_string(++number) + ". " : std::string()) +
               NamedOr(call.site->through);
    }
    for (const auto& [participant, operation] : targets)
      statements.push_back(
          {node,
           "p" + std::to_string(participant + 1),
           "o" + std::to_string(operation + 1) + ":w",
           {{"color", "#2a5db0", Form::Quoted}, Label(labels[{participant, operation}])}});
  }
  return graph;
}

std::string UseCaseDot(const analysis::UseCaseEntry& useCase, const CallOrder& order,
                       const DiagramLinks& links) {
  return DotText(UseCaseGraph(useCase, order, links));
}

}  // namespace diagram
