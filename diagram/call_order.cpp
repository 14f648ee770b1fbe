// The places of the calls in their behaviours, and the observer that records them.
#include "diagram/call_order.h"

#include <algorithm>

#include "model_access/model_access.h"
#include "report/behaviour_walk.h"

namespace diagram {

namespace {

// A behaviour's places are sorted by Id, the first of equal Ids first.
bool ByHolder(const CallOrder::HolderPlace& place, const std::string& holderId) {
  // Takes the place first and the bare Id second, as lower_bound passes them; upper_bound passes
  // them the other way round, hence the separate lambda in Add.
  return place.first < holderId;
}

}  // namespace

// Gives the first place recorded for the holder, or null when the behaviour or the holder is
// unknown. The pointer leads into the behaviour's vector, so a later Add for that behaviour can
// invalidate it.
const CallPlace* CallOrder::Find(const std::string& behaviourId,
                                 const std::string& holderId) const {
  const auto behaviour = behaviours_.find(behaviourId);
  if (behaviour == behaviours_.end()) return nullptr;
  const std::vector<HolderPlace>& places = behaviour->second;
  const auto found = std::lower_bound(places.begin(), places.end(), holderId, ByHolder);
  // lower_bound stops at the first Id not less than the one sought, which may be another: among
  // "a" and "c", a search for "b" stops at "c".
  return found == places.end() || found->first != holderId ? nullptr : &found->second;
}

void CallOrder::Add(const std::string& behaviourId, const std::string& holderId, CallPlace place) {
  std::vector<HolderPlace>& places = behaviours_[behaviourId];
  // Goes in after any equal Ids, so the place added first remains the one that Find returns.
  const auto after = std::upper_bound(
      places.begin(), places.end(), holderId,
      [](const std::string& id, const HolderPlace& other) { return id < other.first; });
  places.insert(after, {holderId, std::move(place)});
}

void CallOrder::AddBehaviour(const std::string& behaviourId, std::vector<HolderPlace> places) {
  // The first list for a behaviour stands; a later one is dropped, also when the entry came from
  // Add.
  const auto [behaviour, added] = behaviours_.try_emplace(behaviourId);
  if (!added) return;
  // Stable, so that a holder listed twice keeps its places in the order given and Find returns the
  // earlier. Sorting once here also spares the shifting that an insertion for each place would
  // cost.
  std::stable_sort(places.begin(), places.end(),
                   [](const HolderPlace& a, const HolderPlace& b) { return a.first < b.first; });
  behaviour->second = std::move(places);
}

// True as well for a behaviour recorded with no places, which keeps CallFound from walking it
// again.
bool CallOrder::HasBehaviour(const std::string& behaviourId) const {
  return behaviours_.count(behaviourId) != 0;
}

// Like the other events, passed on to next_ unchanged; only CallFound records something besides.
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
  // next_ hears of the call before its behaviour is recorded, so it cannot count on finding the
  // places in order_ while it handles a behaviour's first call.
  next_.CallFound(operation, behaviour, messageOrStep);
  using model_access::AsRef;
  using model_access::Element;
  const std::string behaviourId = AsRef<Element>(behaviour).Id();
  // The first call found in a behaviour records the places of all its call holders, not just
  // messageOrStep; further calls there end here.
  if (order_.HasBehaviour(behaviourId)) return;
  const report::BehaviourShape shape = report::BehaviourShape::Of(behaviour);
  const model_access::ListPtr groups = shape.CallGroups(behaviour);
  const std::int32_t groupCount = groups->Count();
  std::vector<CallOrder::HolderPlace> places;
  // The model's lists count from 1, and so do the places: the second holder of the third group
  // gets group number 3 and position 2. The position starts again in each group.
  for (std::int32_t g = 1; g <= groupCount; ++g) {
    const model_access::ObjectPtr group = groups->Item(g);
    const Element& groupElement = AsRef<Element>(group);
    const std::string groupId = groupElement.Id();
    const std::string groupName = groupElement.Name();
    const model_access::ListPtr holders = shape.CallHolders(group);
    const std::int32_t count = holders->Count();
    for (std::int32_t i = 1; i <= count; ++i)
      places.emplace_back(AsRef<Element>(holders->Item(i)).Id(),
                          CallPlace{g, groupId, groupName, i});
  }
  order_.AddBehaviour(behaviourId, std::move(places));
}

void CallOrderRecorder::UseCaseFinished() { next_.UseCaseFinished(); }

}  // namespace diagram
