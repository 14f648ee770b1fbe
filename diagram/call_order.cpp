#include "diagram/call_order.h"

#include "model_access/model_access.h"
#include "report/behaviour_walk.h"

namespace diagram {

namespace {
std::string Key(const std::string& behaviourId, const std::string& holderId) {
  return behaviourId + '\n' + holderId;
}
}  // namespace

const CallPlace* CallOrder::Find(const std::string& behaviourId,
                                 const std::string& holderId) const {
  const auto found = places_.find(Key(behaviourId, holderId));
  return found == places_.end() ? nullptr : &found->second;
}

void CallOrder::Add(const std::string& behaviourId, const std::string& holderId, CallPlace place) {
  // The first place of an Id stays: a model that repeats an Id keeps the earlier one.
  places_.emplace(Key(behaviourId, holderId), std::move(place));
}

void CallOrderRecorder::ModelOpened(const std::string& name) { next_.ModelOpened(name); }

void CallOrderRecorder::UseCaseStarted(const std::string& label, const std::string& id,
                                       const std::string& qualifiedName,
                                       const model_access::ObjectPtr& useCase) {
  next_.UseCaseStarted(label, id, qualifiedName, useCase);
}

void CallOrderRecorder::ParticipantReported(const model_access::ObjectPtr& participant,
                                            const std::string& id, const std::string& text,
                                            const std::string& metaclass,
                                            const model_access::ObjectPtr& behaviour,
                                            const model_access::ObjectPtr& holder) {
  next_.ParticipantReported(participant, id, text, metaclass, behaviour, holder);
}

void CallOrderRecorder::OperationListed(const model_access::ObjectPtr& operation,
                                        const std::string& id, const std::string& name) {
  next_.OperationListed(operation, id, name);
}

void CallOrderRecorder::ParameterListed(const model_access::ObjectPtr& parameter,
                                        const std::string& name, std::int32_t kind,
                                        const std::string& typeName) {
  next_.ParameterListed(parameter, name, kind, typeName);
}

void CallOrderRecorder::CallFound(const model_access::ObjectPtr& operation,
                                  const model_access::ObjectPtr& behaviour,
                                  const model_access::ObjectPtr& messageOrStep) {
  next_.CallFound(operation, behaviour, messageOrStep);
  using model_access::AsRef;
  using model_access::Element;
  const std::string behaviourId = AsRef<Element>(behaviour).Id();
  if (!numbered_.insert(behaviourId).second) return;
  const report::BehaviourShape shape = report::BehaviourShape::Of(behaviour);
  const model_access::ListPtr groups = shape.CallGroups(behaviour);
  const std::int32_t groupCount = groups->Count();
  for (std::int32_t g = 1; g <= groupCount; ++g) {
    const model_access::ObjectPtr group = groups->Item(g);
    const Element& groupElement = AsRef<Element>(group);
    const std::string groupId = groupElement.Id();
    const std::string groupName = groupElement.Name();
    const model_access::ListPtr holders = shape.CallHolders(group);
    const std::int32_t count = holders->Count();
    for (std::int32_t i = 1; i <= count; ++i)
      order_.Add(behaviourId, AsRef<Element>(holders->Item(i)).Id(),
                 CallPlace{g, groupId, groupName, i});
  }
}

void CallOrderRecorder::UseCaseFinished() { next_.UseCaseFinished(); }

}  // namespace diagram
