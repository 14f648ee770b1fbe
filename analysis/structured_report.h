// The participants report as data: what the engine wrote, line by line, with the Ids and names
// of the elements behind each line. It is filled only by ReportCollector from the engine's own
// walk, so the text and every structured form of the report say the same thing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model_access/tool_object.h"
#include "report/report_observer.h"

namespace analysis {

// An element as the tool names it: its Id, name, qualified name (with the root) and metaclass.
struct ElementSummary {
  std::string id;
  std::string name;
  std::string qualifiedName;
  std::string metaclass;
};

// A place that calls an operation: the behaviour, and the message or step in it.
struct CallSite {
  ElementSummary behaviour;
  ElementSummary through;
  std::string boundBy;  // "name" when the call was matched by the message's name; else empty
};

struct ParameterEntry {
  std::string name;
  std::string typeName;
  std::int32_t kind = 0;  // 3 is the return value
};

struct OperationEntry {
  std::string id;
  std::string name;
  std::string qualifiedName;
  std::vector<ParameterEntry> parameters;  // in the operation's order
  std::vector<CallSite> calls;             // every message or step that calls it, once each
};

struct ParticipantEntry {
  std::string text;       // the reference's text, as the participant line shows it
  std::string metaclass;  // the participant's metaclass, as the line shows it
  std::string id;
  std::string name;
  std::string qualifiedName;
  CallSite broughtInBy;  // the behaviour and the role or lane whose reference brought it in
  std::vector<OperationEntry> operations;  // in the report's order
};

struct UseCaseEntry {
  std::string label;
  std::string id;
  std::string qualifiedName;
  std::vector<ParticipantEntry> participants;  // in the report's order
  std::vector<ElementSummary> linkedByName;    // behaviours linked to it by --link-by-name
};

struct StructuredReport {
  std::string modelName;
  std::vector<UseCaseEntry> useCases;  // in the order they were reported
};

// Summarises a tool object that can be taken as an Element; throws the conversion error
// otherwise.
ElementSummary SummarizeElement(const model_access::ObjectPtr& object);

// Hears the engine and builds the StructuredReport. Asks the tool only for Ids, names,
// qualified names and metaclasses of the objects the engine hands over.
class ReportCollector final : public report::ReportObserver {
 public:
  const StructuredReport& Report() const { return report_; }
  // The Ids of the messages and steps whose calls were matched by name, to mark their sites.
  void SetBoundByName(std::unordered_set<std::string> ids) { boundByName_ = std::move(ids); }
  // With a sink, each use case is handed to it as soon as its report is finished and then
  // dropped: the collector holds one use case at a time, however many are reported.
  void SetUseCaseSink(std::function<void(UseCaseEntry&)> sink) { sink_ = std::move(sink); }

  void ModelOpened(const std::string& name) override;
  void UseCaseStarted(const std::string& label, const std::string& id,
                      const std::string& qualifiedName,
                      const model_access::ObjectPtr& useCase) override;
  void ParticipantReported(const model_access::ObjectPtr& participant, const std::string& id,
                           const std::string& text, const std::string& metaclass,
                           const model_access::ObjectPtr& behaviour,
                           const model_access::ObjectPtr& holder) override;
  void OperationListed(const model_access::ObjectPtr& operation, const std::string& id,
                       const std::string& name) override;
  void ParameterListed(const model_access::ObjectPtr& parameter, const std::string& name,
                       std::int32_t kind, const std::string& typeName) override;
  void CallFound(const model_access::ObjectPtr& operation, const model_access::ObjectPtr& behaviour,
                 const model_access::ObjectPtr& messageOrStep) override;
  void UseCaseFinished() override;

 private:
  ParticipantEntry* CurrentParticipant();
  StructuredReport report_;
  // Calls of the operation being examined, heard before the engine listed it.
  std::string pendingOperationId_;
  std::vector<CallSite> pendingCalls_;
  std::unordered_set<std::string> boundByName_;
  std::function<void(UseCaseEntry&)> sink_;
};

// The report area's text as the report's lines make it: CR LF before every line. Equal to the
// engine's text for the same reports; the tests hold the two together.
std::string ReportText(const StructuredReport& report);

}  // namespace analysis
