// The structured report, collected from the engine's own walk, and the text it stands for.
#include "analysis/structured_report.h"

#include <algorithm>

#include "model_access/model_access.h"

namespace analysis {

using model_access::As;
using model_access::Element;
using model_access::ObjectPtr;

// The summary holds strings only, so it keeps no hold on the tool object and can outlive it.
ElementSummary SummarizeElement(const ObjectPtr& object) {
  std::shared_ptr<Element> element = As<Element>(object);
  return {element->Id(), element->Name(), element->QualifiedName(true),
          element->Metaclass()->Name()};
}

void ReportCollector::ModelOpened(const std::string& name) { report_.modelName = name; }

// The last entry is the current use case, to which the later events add. linkedByName starts empty
// and is not filled by this class; a sink gets the entry by mutable reference and can still add to
// it.
void ReportCollector::UseCaseStarted(const std::string& label, const std::string& id,
                                     const std::string& qualifiedName, const ObjectPtr&) {
  report_.useCases.push_back({label, id, qualifiedName, {}, {}});
}

// The pointer leads into a vector, so it is good only until the next participant or use case is
// added or the use case is dropped. It is null before the first participant of a use case.
ParticipantEntry* ReportCollector::CurrentParticipant() {
  if (report_.useCases.empty() || report_.useCases.back().participants.empty()) return nullptr;
  return &report_.useCases.back().participants.back();
}

void ReportCollector::ParticipantReported(const ObjectPtr& participant, const std::string& id,
                                          const std::string& text, const std::string& metaclass,
                                          const ObjectPtr& behaviour, const ObjectPtr& holder) {
  if (report_.useCases.empty()) return;
  std::shared_ptr<Element> element = As<Element>(participant);
  ParticipantEntry entry{text,
                         metaclass,
                         id,
                         element->Name(),
                         element->QualifiedName(true),
                         {SummarizeElement(behaviour), SummarizeElement(holder), ""},
                         {}};
  report_.useCases.back().participants.push_back(std::move(entry));
  // Calls still pending here belong to an operation of an earlier participant that was not listed;
  // kept, they could be attached to this one's operation.
  pendingOperationId_.clear();
  pendingCalls_.clear();
}

void ReportCollector::OperationListed(const ObjectPtr& operation, const std::string& id,
                                      const std::string& name) {
  ParticipantEntry* participant = CurrentParticipant();
  if (participant == nullptr) return;
  OperationEntry entry{id, name, As<Element>(operation)->QualifiedName(true), {}, {}};
  // Only calls heard for this very Id are taken over. The pending state is cleared in either case,
  // which also brings the moved-from vector back to a known empty state.
  if (pendingOperationId_ == id) entry.calls = std::move(pendingCalls_);
  pendingOperationId_.clear();
  pendingCalls_.clear();
  participant->operations.push_back(std::move(entry));
}

// Nothing ties a parameter to its operation but the order of events: it goes to the operation
// listed last.
void ReportCollector::ParameterListed(const ObjectPtr&, const std::string& name, std::int32_t kind,
                                      const std::string& typeName) {
  ParticipantEntry* participant = CurrentParticipant();
  if (participant == nullptr || participant->operations.empty()) return;
  participant->operations.back().parameters.push_back({name, typeName, kind});
}

// Calls can come before or after their operation is listed. If m1 and m2 call A first, both wait
// in pendingCalls_ until OperationListed moves them into A's entry; a later m3 finds that entry
// and is added to it directly.
void ReportCollector::CallFound(const ObjectPtr& operation, const ObjectPtr& behaviour,
                                const ObjectPtr& messageOrStep) {
  ParticipantEntry* participant = CurrentParticipant();
  if (participant == nullptr) return;
  const std::string operationId = As<Element>(operation)->Id();
  CallSite site{SummarizeElement(behaviour), SummarizeElement(messageOrStep), ""};
  if (boundByName_.count(site.through.id)) site.boundBy = "name";
  auto sameSite = [&site](const CallSite& other) {
    return other.behaviour.id == site.behaviour.id && other.through.id == site.through.id;
  };
  // The same operation may be examined again (it stands twice in the participant's list, or a
  // later behaviour calls it too): its calls are gathered under its one entry.
  std::vector<CallSite>* calls = nullptr;
  for (OperationEntry& listed : participant->operations)
    if (listed.id == operationId) calls = &listed.calls;
  if (calls == nullptr) {
    // Only one operation's calls wait at a time: a call of another operation discards those of one
    // that was examined but not listed.
    if (pendingOperationId_ != operationId) pendingCalls_.clear();
    pendingOperationId_ = operationId;
    calls = &pendingCalls_;
  }
  // A site is the pair of behaviour and message or step, so hearing the same pair again adds
  // nothing.
  if (std::none_of(calls->begin(), calls->end(), sameSite)) calls->push_back(std::move(site));
}

// Without a sink the use cases stay in the report. With one, the reference is valid only during
// the call, so a sink that needs the entry later must copy or move it out.
void ReportCollector::UseCaseFinished() {
  if (!sink_ || report_.useCases.empty()) return;
  sink_(report_.useCases.back());
  report_.useCases.pop_back();
}

std::string ReportText(const StructuredReport& report) {
  std::string text = "\r\nOpening Model File: " + report.modelName;
  for (const UseCaseEntry& useCase : report.useCases) {
    text += "\r\n\r\nSelected Use Case: " + useCase.qualifiedName;
    for (const ParticipantEntry& participant : useCase.participants) {
      text += "\r\n" + participant.text + " (" + participant.metaclass + ")";
      for (const OperationEntry& operation : participant.operations) {
        text += "\r\n    Operation: " + operation.name;
        for (const ParameterEntry& parameter : operation.parameters) {
          // Labels stay even when the name is empty: an unnamed return of type Bool reads "Return:
          // Type: Bool", with two spaces.
          text += parameter.kind == 3 ? "\r\n        Return: " : "\r\n        Parameter: ";
          text += parameter.name + " Type: " + parameter.typeName;
        }
      }
    }
  }
  return text;
}

}  // namespace analysis
