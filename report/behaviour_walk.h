// How a use case's behaviours are read, for the engine and the analyses alike: which references
// count, where a behaviour's participants and calls stand, and what a call is. Each function asks
// the tool exactly what the report asks, in the same order, so a walk written over them makes the
// same calls as the report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model_access/model_access.h"

namespace report {

// A reference to a participant or to a called operation counts only when its kind is 1 or 3.
inline bool CountsAsReference(std::int32_t kind) { return kind == 1 || kind == 3; }

// The metaclass name of an element; throws ConversionError when object is no Element.
inline std::string MetaclassNameOf(const model_access::ObjectPtr& object) {
  return model_access::AsRef<model_access::Element>(object).Metaclass()->Name();
}

// Only an action whose metaclass name is exactly "CallAction" calls anything.
inline bool IsCallActionName(std::string_view metaclass) { return metaclass == "CallAction"; }

// A behaviour whose metaclass name is exactly "Collaboration" is read as a Collaboration: its
// participants are its roles' bases, its calls its interactions' messages. Any other behaviour is
// read as a Behaviour: its lanes' subjects, and its nodes' steps.
class BehaviourShape {
 public:
  static BehaviourShape OfCollaboration() { return BehaviourShape(true); }
  static BehaviourShape OfOtherBehaviour() { return BehaviourShape(false); }
  // Asks the behaviour's metaclass name.
  static BehaviourShape Of(const model_access::ObjectPtr& behaviour) {
    return BehaviourShape(MetaclassNameOf(behaviour) == "Collaboration");
  }

  bool IsCollaboration() const { return collaboration_; }

  // The roles or lanes, each holding the reference to one participant.
  model_access::ListPtr ParticipantHolders(const model_access::ObjectPtr& behaviour) const {
    using namespace model_access;
    return collaboration_ ? AsRef<Collaboration>(behaviour).Roles()
                          : AsRef<Behaviour>(behaviour).Lanes();
  }
  // A role's Base or a lane's Subject; throws ToolError when it has none.
  model_access::RefPtr ParticipantReference(const model_access::ObjectPtr& holder) const {
    using namespace model_access;
    return collaboration_ ? AsRef<Role>(holder).Base() : AsRef<Lane>(holder).Subject();
  }
  // How a person finds that reference in the model: "Role.Base" or "Lane.Subject".
  const char* ReferenceName() const { return collaboration_ ? "Role.Base" : "Lane.Subject"; }

  // The interactions or nodes, each holding messages or steps.
  model_access::ListPtr CallGroups(const model_access::ObjectPtr& behaviour) const {
    using namespace model_access;
    return collaboration_ ? AsRef<Collaboration>(behaviour).Interactions()
                          : AsRef<Behaviour>(behaviour).Nodes();
  }
  model_access::ListPtr CallHolders(const model_access::ObjectPtr& group) const {
    using namespace model_access;
    return collaboration_ ? AsRef<Interaction>(group).Messages() : AsRef<Node>(group).Steps();
  }
  // A message's or step's action; throws ToolError when it has none.
  model_access::ObjectPtr Action(const model_access::ObjectPtr& holder) const {
    using namespace model_access;
    return collaboration_ ? AsRef<Message>(holder).Action() : AsRef<Step>(holder).Action();
  }

 private:
  explicit BehaviourShape(bool collaboration) : collaboration_(collaboration) {}
  bool collaboration_;
};

// Visits every role or lane of the behaviour, in list order; each count is read once.
template <class Visit>
void ForEachParticipantHolder(const model_access::ObjectPtr& behaviour, BehaviourShape shape,
                              Visit&& visit) {
  const model_access::ListPtr holders = shape.ParticipantHolders(behaviour);
  const std::int32_t count = holders->Count();
  for (std::int32_t i = 1; i <= count; ++i) visit(holders->Item(i));
}

// Visits every message or step of the behaviour, in order: every one, not only up to a first
// call, so that a search also sees every place that calls.
template <class Visit>
void ForEachCallHolder(const model_access::ObjectPtr& behaviour, BehaviourShape shape,
                       Visit&& visit) {
  const model_access::ListPtr groups = shape.CallGroups(behaviour);
  const std::int32_t groupCount = groups->Count();
  for (std::int32_t g = 1; g <= groupCount; ++g) {
    const model_access::ListPtr holders = shape.CallHolders(groups->Item(g));
    const std::int32_t count = holders->Count();
    for (std::int32_t i = 1; i <= count; ++i) visit(holders->Item(i));
  }
}

// The operation reference of a call action, or nullptr when action is no call action. Throws
// ToolError when a call action names no operation.
inline model_access::RefPtr CalledOperation(const model_access::ObjectPtr& action) {
  if (!IsCallActionName(MetaclassNameOf(action))) return nullptr;
  return model_access::AsRef<model_access::CallAction>(action).Operation();
}

// Whether action calls the operation with that Id: a call action whose operation reference
// counts and names that Id, compared exactly. The operation is told by its Id alone.
inline bool IsCallOf(const model_access::ObjectPtr& action, std::string_view operationId) {
  const model_access::RefPtr called = CalledOperation(action);
  if (!called || !CountsAsReference(called->Kind())) return false;
  return called->TargetId() == operationId;
}

// A participant as the report meets it: the element, the reference that brought it in, the role
// or lane that holds the reference, and the behaviour that holds the role or lane.
struct ParticipantVisit {
  const model_access::ObjectPtr& target;
  model_access::Element& participant;
  const std::string& id;
  const model_access::ElementRef& reference;
  const model_access::ObjectPtr& holder;
  const model_access::ObjectPtr& behaviour;
  BehaviourShape shape;
};

// Visits the participants of a use case in the report's order: its behaviours in list order and
// in each its roles or lanes, at every reference that counts (kinds 1 and 3; the target of any
// other is never asked). isFirst(id, participant) tells whether the element is met for the first
// time; only then is visit called, so each participant is visited once, at its first reference.
template <class IsFirst, class Visit>
void ForEachParticipant(model_access::Classifier& useCase, IsFirst&& isFirst, Visit&& visit) {
  const model_access::ListPtr behaviours = useCase.Behaviours();
  const std::int32_t count = behaviours->Count();
  for (std::int32_t b = 1; b <= count; ++b) {
    const model_access::ObjectPtr behaviour = behaviours->Item(b);
    const BehaviourShape shape = BehaviourShape::Of(behaviour);
    ForEachParticipantHolder(behaviour, shape, [&](const model_access::ObjectPtr& holder) {
      const model_access::RefPtr reference = shape.ParticipantReference(holder);
      if (!CountsAsReference(reference->Kind())) return;
      const model_access::ObjectPtr target = reference->Target();
      model_access::Element& participant = model_access::AsRef<model_access::Element>(target);
      const std::string id = participant.Id();
      if (!isFirst(id, participant)) return;
      visit(ParticipantVisit{target, participant, id, *reference, holder, behaviour, shape});
    });
  }
}

}  // namespace report
