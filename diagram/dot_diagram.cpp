#include "diagram/dot_diagram.h"

#include <map>
#include <utility>
#include <vector>

#include "diagram/diagram_text.h"
#include "diagram/use_case_calls.h"

namespace diagram {

namespace {

std::string Quoted(std::string_view text) { return "\"" + DotLabel(text) + "\""; }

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

std::string UseCaseDot(const analysis::UseCaseEntry& useCase, const CallOrder& order,
                       const DiagramLinks& links) {
  // Arial, which Graphviz measures by Helvetica's widths, is one family name in the SVG: the
  // window's SVG renderer takes "Helvetica,sans-Serif" for a single name it lacks.
  std::string dot =
      "digraph use_case {\n"
      "  graph [rankdir=LR, charset=\"UTF-8\", fontname=\"Arial\", nodesep=0.15, "
      "ranksep=0.5];\n"
      "  node [fontname=\"Arial\", fontsize=10, shape=box];\n"
      "  edge [fontname=\"Arial\", fontsize=9];\n";
  dot += "  uc [shape=ellipse, label=" + Quoted(useCase.label) + "];\n";
  const std::vector<DrawnBehaviour> behaviours = ArrangeUseCase(useCase, order);
  for (std::size_t b = 0; b < behaviours.size(); ++b) {
    const analysis::ElementSummary& behaviour = *behaviours[b].behaviour;
    const std::string node = "b" + std::to_string(b + 1);
    dot += "  " + node +
           " [style=rounded, label=" + Quoted(NamedOr(behaviour) + "\n" + behaviour.metaclass) +
           "];\n";
    dot += "  uc -> " + node + ";\n";
  }
  // A participant is one node, its called operations rows of it: the layout's work grows with
  // nodes and edges, and a class box with its operations is what a reader expects.
  for (std::size_t p = 0; p < useCase.participants.size(); ++p) {
    const analysis::ParticipantEntry& participant = useCase.participants[p];
    const std::string url = links.participant ? links.participant(participant) : "";
    dot += "  p" + std::to_string(p + 1) +
           " [shape=plain, label=<<TABLE BORDER=\"0\" CELLBORDER=\"1\" CELLSPACING=\"0\" "
           "CELLPADDING=\"4\"><TR><TD BGCOLOR=\"#eef3fb\"" +
           Href(url, "p" + std::to_string(p + 1), participant.text) + ">" +
           HtmlLabel(participant.text + "\n(" + participant.metaclass + ")") + "</TD></TR>";
    for (std::size_t o = 0; o < participant.operations.size(); ++o) {
      const analysis::OperationEntry& operation = participant.operations[o];
      const std::string opUrl = links.operation ? links.operation(participant, operation) : "";
      const std::string port = "o" + std::to_string(o + 1);
      const std::string signature = OperationSignature(operation);
      dot += "<TR><TD PORT=\"" + port + "\" ALIGN=\"LEFT\"" +
             Href(opUrl, "p" + std::to_string(p + 1) + port, signature) + ">" +
             HtmlLabel(signature) + "</TD></TR>";
    }
    dot += "</TABLE>>];\n";
  }
  for (std::size_t b = 0; b < behaviours.size(); ++b) {
    const std::string node = "b" + std::to_string(b + 1);
    // The role or lane that brings a participant in is named on the edge unless it bears the
    // participant's own name: a label costs the layout a node of its own.
    for (const std::size_t p : behaviours[b].participants) {
      const analysis::ParticipantEntry& participant = useCase.participants[p];
      const std::string through = NamedOr(participant.broughtInBy.through);
      dot += "  " + node + " -> p" + std::to_string(p + 1) + " [style=dashed, color=gray40" +
             (through == participant.text ? std::string() : ", label=" + Quoted(through)) + "];\n";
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
      dot += "  " + node + " -> p" + std::to_string(participant + 1) + ":o" +
             std::to_string(operation + 1) +
             ":w [color=\"#2a5db0\", label=" + Quoted(labels[{participant, operation}]) + "];\n";
  }
  dot += "}\n";
  return dot;
}

}  // namespace diagram
