#include "diagram/dot_diagram.h"

#include "diagram/diagram_text.h"
#include "diagram/use_case_calls.h"

namespace diagram {

namespace {

std::string Quoted(std::string_view text) { return "\"" + DotLabel(text) + "\""; }

std::string NamedOr(const analysis::ElementSummary& element) {
  if (!element.name.empty()) return element.name;
  return "(unnamed " + element.metaclass + ")";
}

std::string Url(const std::string& url) {
  return url.empty() ? std::string() : ", URL=" + Quoted(url);
}

}  // namespace

std::string UseCaseDot(const analysis::UseCaseEntry& useCase, const CallOrder& order,
                       const DiagramLinks& links) {
  std::string dot =
      "digraph use_case {\n"
      "  graph [rankdir=LR, charset=\"UTF-8\", fontname=\"Helvetica\", nodesep=0.15, "
      "ranksep=0.5];\n"
      "  node [fontname=\"Helvetica\", fontsize=10, shape=box];\n"
      "  edge [fontname=\"Helvetica\", fontsize=9];\n";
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
  for (std::size_t p = 0; p < useCase.participants.size(); ++p) {
    const analysis::ParticipantEntry& participant = useCase.participants[p];
    const std::string node = "p" + std::to_string(p + 1);
    const std::string url = links.participant ? links.participant(participant) : "";
    dot += "  " + node + " [style=filled, fillcolor=\"#eef3fb\", label=" +
           Quoted(participant.text + "\n(" + participant.metaclass + ")") + Url(url) + "];\n";
    for (std::size_t o = 0; o < participant.operations.size(); ++o) {
      const analysis::OperationEntry& operation = participant.operations[o];
      const std::string opUrl = links.operation ? links.operation(participant, operation) : "";
      dot += "  " + node + "o" + std::to_string(o + 1) +
             " [shape=note, label=" + Quoted(OperationSignature(operation)) + Url(opUrl) + "];\n";
      dot += "  " + node + " -> " + node + "o" + std::to_string(o + 1) +
             " [arrowhead=none, style=dotted];\n";
    }
  }
  for (std::size_t b = 0; b < behaviours.size(); ++b) {
    const std::string node = "b" + std::to_string(b + 1);
    for (const std::size_t p : behaviours[b].participants)
      dot += "  " + node + " -> p" + std::to_string(p + 1) +
             " [style=dashed, color=gray40, label=" +
             Quoted(NamedOr(useCase.participants[p].broughtInBy.through)) + "];\n";
    // A message's name tells its place in its interaction; a step is numbered in its behaviour.
    const bool numbered = behaviours[b].behaviour->metaclass != "Collaboration";
    std::size_t number = 0;
    for (const DrawnCall& call : behaviours[b].calls)
      dot += "  " + node + " -> p" + std::to_string(call.participant + 1) + "o" +
             std::to_string(call.operation + 1) + " [color=\"#2a5db0\", label=" +
             Quoted((numbered ? std::to_string(++number) + ". " : std::string()) +
                    NamedOr(call.site->through)) +
             "];\n";
  }
  dot += "}\n";
  return dot;
}

}  // namespace diagram
