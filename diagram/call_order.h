// Where each call of a report stands in its behaviour: which interaction or node holds the
// message or step, and at which place. The report says who is called and through what; a
// sequence diagram also needs the order, which only the behaviour's own lists tell.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "report/report_observer.h"

namespace diagram {

struct CallPlace {
  int group = 0;          // the interaction or node, 1-based in the behaviour's list
  std::string groupId;    // its Id
  std::string groupName;  // its name
  int position = 0;       // the message or step, 1-based in the group's list
};

class CallOrder {
 public:
  // A message's or step's Id and its place.
  using HolderPlace = std::pair<std::string, CallPlace>;

  // The place of the message or step with that Id in the behaviour with that Id, or nullptr
  // when it was not recorded. Of an Id given twice, the first place stays.
  const CallPlace* Find(const std::string& behaviourId, const std::string& holderId) const;
  void Add(const std::string& behaviourId, const std::string& holderId, CallPlace place);
  // The places of every message or step of a behaviour not recorded yet, given at once.
  void AddBehaviour(const std::string& behaviourId, std::vector<HolderPlace> places);
  bool HasBehaviour(const std::string& behaviourId) const;

 private:
  // Each behaviour's places, by the Ids of its messages or steps: a few hundred thousand of them
  // in one table cost a large model's report more than the walk that finds them.
  std::unordered_map<std::string, std::vector<HolderPlace>> behaviours_;
};

// Passes everything the engine says on to another observer and, the first time a behaviour
// calls, numbers its messages or steps through the walk's own lists (report/behaviour_walk.h).
// Asks the tool more than the report does, so it is used only when a diagram is drawn.
class CallOrderRecorder final : public report::ReportObserver {
 public:
  explicit CallOrderRecorder(report::ReportObserver& next) : next_(next) {}
  const CallOrder& Order() const { return order_; }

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
  report::ReportObserver& next_;
  CallOrder order_;
};

}  // namespace diagram
