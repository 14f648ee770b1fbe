/*
 * Writes a whole report as Markdown with a Mermaid diagram for each drawn behaviour. ReportMermaid
 * goes through the use cases, lets ArrangeUseCase lay out their behaviours and calls, and draws a
 * collaboration as one sequence diagram per interaction and any other behaviour as a flowchart.
 * Both kinds share node names made from participant indexes, and texts from the model pass through
 * MermaidText inside a diagram or MarkdownText in a heading. The recorded CallOrder supplies the
 * groups; calls without a place are gathered under group 0.
 */
#include "diagram/mermaid_diagram.h"

#include <map>

#include "analysis/report_formats.h"
#include "diagram/diagram_text.h"
#include "diagram/use_case_calls.h"

namespace diagram {

namespace {

using analysis::MarkdownText;
using analysis::UseCaseEntry;

// The result is still raw model text, so callers escape it for where it goes. An empty name with
// metaclass Actor gives "(unnamed Actor)".
std::string NamedOr(const analysis::ElementSummary& element) {
  if (!element.name.empty()) return element.name;
  return "(unnamed " + element.metaclass + ")";
}

std::string Lifeline(std::size_t participant) { return "p" + std::to_string(participant + 1); }

// A sequence diagram shows the order itself: the message's name and the operation called.
std::string CallText(const UseCaseEntry& useCase, const DrawnCall& call) {
  // The call holds indexes, not names, so useCase must be the one its behaviour was arranged from.
  const analysis::OperationEntry& operation =
      useCase.participants[call.participant].operations[call.operation];
  return MermaidText(NamedOr(call.site->through) + " - " + OperationSignature(operation));
}

// The diagram has to end in a line break, or the closing fence would not stand on its own line.
// The heading is expected already escaped.
std::string Fenced(const std::string& heading, const std::string& diagram) {
  return "### " + heading + "\n\n```mermaid\n" + diagram + "```\n\n";
}

// The lifelines of one interaction: the use case first, as the model names no sender, then the
// behaviour's participants and every participant called, in the report's order.
std::string SequenceDiagram(const UseCaseEntry& useCase, const DrawnBehaviour& behaviour,
                            const std::vector<const DrawnCall*>& calls) {
  // Flags by index make a participant that is both brought in and called appear once, and keep the
  // report's order whatever the order of the calls.
  std::vector<bool> shown(useCase.participants.size(), false);
  for (const std::size_t p : behaviour.participants) shown[p] = true;
  for (const DrawnCall* call : calls) shown[call->participant] = true;
  std::string diagram = "sequenceDiagram\n  participant uc as " + MermaidText(useCase.label) + "\n";
  for (std::size_t p = 0; p < shown.size(); ++p)
    if (shown[p])
      diagram += "  participant " + Lifeline(p) + " as " +
                 MermaidText(useCase.participants[p].text + " (" +
                             useCase.participants[p].metaclass + ")") +
                 "\n";
  for (const DrawnCall* call : calls)
    diagram += "  uc->>" + Lifeline(call->participant) + ": " + CallText(useCase, *call) + "\n";
  return diagram;
}

// Draws the behaviour as node b, dashed edges to the participants it brings in, and solid edges
// through a group node to each operation called.
std::string Flowchart(const UseCaseEntry& useCase, const DrawnBehaviour& behaviour) {
  std::string diagram =
      "flowchart LR\n  b[\"" +
      MermaidText(NamedOr(*behaviour.behaviour) + " (" + behaviour.behaviour->metaclass + ")") +
      "\"]\n";
  std::map<int, std::string> groups;  // by place in the behaviour, so one node each
  for (const std::size_t p : behaviour.participants)
    diagram +=
        "  " + Lifeline(p) + "[\"" +
        MermaidText(useCase.participants[p].text + " (" + useCase.participants[p].metaclass + ")") +
        "\"]\n  b -.->|\"" + MermaidText(NamedOr(useCase.participants[p].broughtInBy.through)) +
        "\"| " + Lifeline(p) + "\n";
  std::size_t number = 0;
  for (const DrawnCall& call : behaviour.calls) {
    // Recorded groups count from 1, so 0 is free for calls with no place.
    const int group = call.place ? call.place->group : 0;
    const std::string node = "g" + std::to_string(group);
    // emplace succeeds just for the first call of a group, so the group's node and its edge from b
    // are written once, however many calls it holds.
    if (groups.emplace(group, node).second)
      diagram += "  " + node + "[\"" +
                 MermaidText(call.place ? call.place->groupName : std::string("(steps)")) +
                 "\"]\n  b --> " + node + "\n";
    // The second operation of the first participant becomes p1o2. Repeated calls of it name the
    // same node, so their edges meet there.
    const std::string target =
        Lifeline(call.participant) + "o" + std::to_string(call.operation + 1);
    const analysis::ParticipantEntry& participant = useCase.participants[call.participant];
    // The number runs on through the whole behaviour and does not restart in each group: two calls
    // in one group and one in the next are 1, 2 and 3.
    diagram += "  " + target + "[\"" +
               MermaidText(participant.text + ": " +
                           OperationSignature(participant.operations[call.operation])) +
               "\"]\n  " + node + " -->|\"" +
               MermaidText(std::to_string(++number) + ". " + NamedOr(call.site->through)) + "\"| " +
               target + "\n";
  }
  return diagram;
}

}  // namespace

std::string ReportMermaid(const analysis::StructuredReport& report, const CallOrder& order) {
  std::string text;
  for (const UseCaseEntry& useCase : report.useCases) {
    text += "## " + MarkdownText(useCase.label) + "\n\n";
    const std::vector<DrawnBehaviour> behaviours = ArrangeUseCase(useCase, order);
    if (behaviours.empty()) text += "No behaviour of this use case reports a participant.\n\n";
    for (const DrawnBehaviour& behaviour : behaviours) {
      const std::string name =
          MarkdownText(NamedOr(*behaviour.behaviour) + " (" + behaviour.behaviour->metaclass + ")");
      // The walk reads a behaviour as a collaboration exactly when this is its metaclass.
      if (behaviour.behaviour->metaclass != "Collaboration") {
        text += Fenced(name, Flowchart(useCase, behaviour));
        continue;
      }
      // The map puts the interactions in ascending order, with unplaced calls under 0 first. Its
      // pointers lead into behaviour.calls, which must stay unchanged while they are used.
      std::map<int, std::vector<const DrawnCall*>> byInteraction;
      for (const DrawnCall& call : behaviour.calls)
        byInteraction[call.place ? call.place->group : 0].push_back(&call);
      // With no calls the loop below has nothing to visit, so this one diagram still shows the
      // participants.
      if (byInteraction.empty()) text += Fenced(name, SequenceDiagram(useCase, behaviour, {}));
      for (const auto& [group, calls] : byInteraction) {
        // A group exists only once a call was pushed into it, so front() is there, and its place
        // names the interaction for all calls sharing that number. It is null for group 0 when the
        // calls have no place.
        const CallPlace* place = calls.front()->place;
        text += Fenced(
            name + ", interaction " +
                MarkdownText(place ? NamedOr({place->groupId, place->groupName, "", "Interaction"})
                                   : std::string("(unordered)")),
            SequenceDiagram(useCase, behaviour, calls));
      }
    }
  }
  return text;
}

}  // namespace diagram
