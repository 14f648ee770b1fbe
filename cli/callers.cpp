/*
 * Finds where a use case's behaviours call one operation, ties those calls to the participants of
 * a structured report, and renders the result as text or JSON. FindCalls supplies the call sites
 * of a single use case. AddReportedUnder then matches use cases and operations by Id, so the
 * operation and the calling use cases must be in the CallersReport before it runs. The two
 * renderers only read the report, and come last.
 */
#include "cli/callers.h"

#include <algorithm>

#include "cli/json_writer.h"
#include "cli/report_formats.h"
#include "model_access/quote.h"

namespace cli {

using namespace model_access;

namespace {

// The metaclass is compared before the cast to CallAction, so other actions are turned away first.
// The target Id is asked for only when the reference is of kind 1 or 3.
bool CallsOperation(const ObjectPtr& action, const std::string& operationId) {
  if (As<Element>(action)->Metaclass()->Name() != "CallAction") return false;
  RefPtr called = As<CallAction>(action)->Operation();
  const std::int32_t kind = called->Kind();
  return (kind == 1 || kind == 3) && called->TargetId() == operationId;
}

std::string Described(const ElementSummary& element) {
  return element.metaclass + " " + Quote(element.qualifiedName) + " (Id " + Quote(element.id) + ")";
}

}  // namespace

// One pair of loops serves two shapes: a collaboration is walked through interactions to messages,
// another behaviour through nodes to steps. The collaboration flag must pick the same side at each
// cast.
std::vector<CallSite> FindCalls(const ObjectPtr& useCase, const std::string& operationId) {
  std::vector<CallSite> sites;
  ListPtr behaviours = As<Classifier>(useCase)->Behaviours();
  // These lists count from 1, so the last item is at Count() itself; an empty list skips the loop.
  for (std::int32_t b = 1; b <= behaviours->Count(); ++b) {
    ObjectPtr behaviour = behaviours->Item(b);
    const ElementSummary summary = SummarizeElement(behaviour);
    const bool collaboration = summary.metaclass == "Collaboration";
    ListPtr outer = collaboration ? As<Collaboration>(behaviour)->Interactions()
                                  : As<Behaviour>(behaviour)->Nodes();
    for (std::int32_t i = 1; i <= outer->Count(); ++i) {
      ListPtr inner = collaboration ? As<Interaction>(outer->Item(i))->Messages()
                                    : As<Node>(outer->Item(i))->Steps();
      for (std::int32_t k = 1; k <= inner->Count(); ++k) {
        ObjectPtr through = inner->Item(k);
        ObjectPtr action = collaboration ? As<Message>(through)->Action() : As<Step>(through)->Action();
        if (!CallsOperation(action, operationId)) continue;
        CallSite site{summary, SummarizeElement(through)};
        // A site is the pair of behaviour Id and message or step Id. The same step met again in
        // one behaviour is dropped, while the same Id under another behaviour is kept. The first
        // one met stays, which preserves the order of the walk.
        const bool known = std::any_of(sites.begin(), sites.end(), [&](const CallSite& other) {
          return other.behaviour.id == site.behaviour.id && other.through.id == site.through.id;
        });
        if (!known) sites.push_back(std::move(site));
      }
    }
  }
  return sites;
}

// Appends to reportedUnder without clearing it, so a second run on the same callers would list
// participants twice.
void AddReportedUnder(CallersReport& callers, const StructuredReport& report) {
  for (CallingUseCase& useCase : callers.useCases) {
    for (const UseCaseEntry& reported : report.useCases) {
      if (reported.id != useCase.id) continue;
      for (const ParticipantEntry& participant : reported.participants) {
        const bool lists = std::any_of(
            participant.operations.begin(), participant.operations.end(),
            [&](const OperationEntry& operation) { return operation.id == callers.operation.id; });
        if (!lists) continue;
        ParticipantEntry under = participant;
        under.operations.clear();
        useCase.reportedUnder.push_back(std::move(under));
      }
      // Only the first report entry with this Id counts, so a use case reported twice does not
      // repeat its participants.
      break;
    }
  }
}

std::string CallersText(const CallersReport& report) {
  std::string text = "Callers of " + Described(report.operation) + " in " +
                     Quote(report.modelName) + "\n";
  if (report.useCases.empty()) text += "\nNo listed use case calls it.\n";
  for (const CallingUseCase& useCase : report.useCases) {
    text += "\nUse case " + Quote(useCase.label) + " (Id " + Quote(useCase.id) + "):\n";
    for (const CallSite& site : useCase.calls)
      text += "  called in " + Described(site.behaviour) + ", by " + Described(site.through) + "\n";
    if (useCase.reportedUnder.empty())
      text += "  reported under no participant: none of the use case's participants owns it\n";
    // Text and metaclass are quoted as one string: text Order with metaclass Class gives Order
    // (Class) inside the quotes.
    for (const ParticipantEntry& participant : useCase.reportedUnder)
      text += "  reported under " + Quote(participant.text + " (" + participant.metaclass + ")") +
              " (Id " + Quote(participant.id) + ")\n";
  }
  return text;
}

// BeginJsonDocument leaves the outermost object open; the last EndObject before Take closes it.
// Both arrays of a use case are written even when empty, so their keys are always present.
std::string CallersJson(const CallersReport& report) {
  JsonWriter json;
  BeginJsonDocument(json, "ucparticipants-callers");
  json.Key("model");
  json.BeginObject();
  json.Member("name", report.modelName);
  json.EndObject();
  json.Key("operation");
  WriteElementJson(json, report.operation);
  json.Key("useCases");
  json.BeginArray();
  for (const CallingUseCase& useCase : report.useCases) {
    json.BeginObject();
    json.Member("label", useCase.label);
    json.Member("qualifiedName", useCase.qualifiedName);
    json.Member("id", useCase.id);
    json.Key("calledBy");
    json.BeginArray();
    for (const CallSite& site : useCase.calls) WriteCallSiteJson(json, site);
    json.EndArray();
    json.Key("reportedUnder");
    json.BeginArray();
    for (const ParticipantEntry& participant : useCase.reportedUnder) {
      json.BeginObject();
      WriteParticipantMembers(json, participant);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Take();
}

}  // namespace cli
