// Callers of an operation: the calling messages and steps of each listed use case, and the
// participants the report lists the operation under, both found by the engine's walk.
#include "analysis/callers.h"

#include <algorithm>
#include <unordered_set>

#include "analysis/json_writer.h"
#include "analysis/report_formats.h"
#include "model_access/quote.h"
#include "report/behaviour_walk.h"

namespace analysis {

using namespace model_access;

namespace {

std::string Described(const ElementSummary& element) {
  return element.metaclass + " " + Quote(element.qualifiedName) + " (Id " + Quote(element.id) + ")";
}

}  // namespace

// Goes through the behaviours in list order and lets the engine's walk offer each message or step
// that may hold a call. A site is known by the pair of behaviour Id and message or step Id, so a
// holder the walk offers twice within one behaviour gives one site, while the same holder met in
// two behaviours gives two.
std::vector<CallSite> FindCalls(const ObjectPtr& useCase, const std::string& operationId) {
  std::vector<CallSite> sites;
  ListPtr behaviours = AsRef<Classifier>(useCase).Behaviours();
  const std::int32_t count = behaviours->Count();
  // Model lists count from 1, so the last valid index is count itself.
  for (std::int32_t b = 1; b <= count; ++b) {
    ObjectPtr behaviour = behaviours->Item(b);
    const report::BehaviourShape shape = report::BehaviourShape::Of(behaviour);
    const ElementSummary summary = SummarizeElement(behaviour);
    report::ForEachCallHolder(behaviour, shape, [&](const ObjectPtr& through) {
      // Tested first, so that only holders that do call the operation are summarized and compared.
      if (!report::IsCallOf(shape.Action(through), operationId)) return;
      CallSite site{summary, SummarizeElement(through), ""};
      // A linear search keeps the sites in the order of first meeting without a second container
      // beside the vector.
      const bool known = std::any_of(sites.begin(), sites.end(), [&](const CallSite& other) {
        return other.behaviour.id == site.behaviour.id && other.through.id == site.through.id;
      });
      if (!known) sites.push_back(std::move(site));
    });
  }
  return sites;
}

// Does not ask whether the use case calls the operation at all; FindCallers settles that first.
// The result may be empty even for a called operation, when none of the participants owns it.
std::vector<ParticipantEntry> ParticipantsOwning(const ObjectPtr& useCase,
                                                 const std::string& operationId) {
  std::vector<ParticipantEntry> owners;
  std::unordered_set<std::string> met;
  // Asking records the Id: insert answers true for a new Id and false for a repeated one. The set
  // is captured by reference and so has to outlive the walk below.
  auto isFirst = [&met](const std::string& id, Element&) { return met.insert(id).second; };
  report::ForEachParticipant(
      AsRef<Classifier>(useCase), isFirst, [&](const report::ParticipantVisit& visit) {
        ListPtr operations = AsRef<Classifier>(visit.target).Operations();
        const std::int32_t count = operations->Count();
        bool owns = false;
        // Stops at the first operation with the wanted Id. A participant with no operations leaves
        // owns false and is passed over.
        for (std::int32_t o = 1; o <= count && !owns; ++o)
          owns = AsRef<Element>(operations->Item(o)).Id() == operationId;
        if (!owns) return;
        // The braces fill the entry by position, so a change to the member order of
        // ParticipantEntry has to be followed here. The inner braces are the place the participant
        // was found, its behaviour and its holder; the last, empty ones are the operations, which
        // this report leaves out.
        owners.push_back({visit.reference.Text(),
                          visit.participant.Metaclass()->Name(),
                          visit.id,
                          visit.participant.Name(),
                          visit.participant.QualifiedName(true),
                          {SummarizeElement(visit.behaviour), SummarizeElement(visit.holder), ""},
                          {}});
      });
  return owners;
}

// Resolves each listed label to an Id and the Id to a use case, then searches that use case for
// calls. Use cases without a call are dropped before their participants are walked.
CallersReport FindCallers(const report::PrintModelReportModule& engine,
                          const ModelDocument& document, const ElementSummary& operation) {
  CallersReport callers{document.Name(), operation, {}};
  for (std::string_view label : engine.UseCaseLabelList()) {
    const std::string id = engine.UseCaseIdOf(label);
    // The lookup by Id matters when document is the one made by LinkingDocument: there it is
    // FindElementById that returns a use case with its linked behaviours included.
    const ObjectPtr useCase = document.FindElementById(id);
    std::vector<CallSite> calls = FindCalls(useCase, operation.id);
    if (calls.empty()) continue;
    // Every behaviour of the use case counts for every participant, so the report lists a called
    // operation under each participant that owns it.
    callers.useCases.push_back({std::string(label), id, SummarizeElement(useCase).qualifiedName,
                                std::move(calls), ParticipantsOwning(useCase, operation.id)});
  }
  return callers;
}

// Each use case starts with a blank line and its heading, followed by the calls and then the
// participants, both indented by two blanks.
std::string CallersText(const CallersReport& report) {
  std::string text =
      "Callers of " + Described(report.operation) + " in " + Quote(report.modelName) + "\n";
  if (report.useCases.empty()) text += "\nNo listed use case calls it.\n";
  for (const CallingUseCase& useCase : report.useCases) {
    text += "\nUse case " + Quote(useCase.label) + " (Id " + Quote(useCase.id) + "):\n";
    for (const CallSite& site : useCase.calls)
      text += "  called in " + Described(site.behaviour) + ", by " + Described(site.through) + "\n";
    // FindCallers keeps a use case that calls the operation even if no participant owns it, so
    // this case gets a line of its own.
    if (useCase.reportedUnder.empty())
      text += "  reported under no participant: none of the use case's participants owns it\n";
    // Text and metaclass are joined before quoting, so the two stand inside one pair of quotes.
    for (const ParticipantEntry& participant : useCase.reportedUnder)
      text += "  reported under " + Quote(participant.text + " (" + participant.metaclass + ")") +
              " (Id " + Quote(participant.id) + ")\n";
  }
  return text;
}

// Holds the same data as CallersText. Empty lists are still written, as [], so a reader finds both
// "calledBy" and "reportedUnder" in each use case.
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
  // Closes the object that BeginJsonDocument left open; Take asserts that no level remains.
  json.EndObject();
  return json.Take();
}

}  // namespace analysis
