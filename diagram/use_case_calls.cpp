/*
 * Regroups a use case's report by behaviour and writes operation signatures as text. One pass over
 * the participants and one over their calls fill the groups, which are then sorted by recorded
 * call order. The result holds pointers to the report's behaviours and call sites, so the report
 * must outlive it.
 */
#include "diagram/use_case_calls.h"

#include <algorithm>
#include <map>

namespace diagram {

std::vector<DrawnBehaviour> ArrangeUseCase(const analysis::UseCaseEntry& useCase,
                                           const CallOrder& order) {
  std::vector<DrawnBehaviour> behaviours;
  std::map<std::string, std::size_t> byId;
  // Finds a behaviour's group by id, adding it on first sight. A later addition may reallocate the
  // vector, so the reference must be used before the next call.
  const auto behaviourOf = [&](const analysis::ElementSummary& behaviour) -> DrawnBehaviour& {
    const auto [at, added] = byId.emplace(behaviour.id, behaviours.size());
    if (added) behaviours.push_back({&behaviour, {}, {}});
    return behaviours[at->second];
  };
  // Runs before the calls are gathered, so behaviours that bring in participants precede those met
  // only through calls.
  for (std::size_t p = 0; p < useCase.participants.size(); ++p) {
    const analysis::ParticipantEntry& participant = useCase.participants[p];
    behaviourOf(participant.broughtInBy.behaviour).participants.push_back(p);
  }
  for (std::size_t p = 0; p < useCase.participants.size(); ++p) {
    const analysis::ParticipantEntry& participant = useCase.participants[p];
    for (std::size_t o = 0; o < participant.operations.size(); ++o)
      for (const analysis::CallSite& site : participant.operations[o].calls)
        behaviourOf(site.behaviour)
            .calls.push_back({p, o, &site, order.Find(site.behaviour.id, site.through.id)});
  }
  for (DrawnBehaviour& behaviour : behaviours)
    std::stable_sort(behaviour.calls.begin(), behaviour.calls.end(),
                     [](const DrawnCall& a, const DrawnCall& b) {
                       // Two calls without a place compare equal and keep report order. Places
                       // (1,2), none, (0,5) sort to (0,5), (1,2), none.
                       if (!a.place || !b.place) return a.place && !b.place;
                       if (a.place->group != b.place->group) return a.place->group < b.place->group;
                       return a.place->position < b.place->position;
                     });
  return behaviours;
}

std::string OperationSignature(const analysis::OperationEntry& operation) {
  std::string arguments;
  std::string returned;
  for (const analysis::ParameterEntry& parameter : operation.parameters) {
    // Kind 3 supplies the type after the closing parenthesis, wherever it stands in the list; the
    // last such parameter wins.
    if (parameter.kind == 3) {
      returned = parameter.typeName;
      continue;
    }
    if (!arguments.empty()) arguments += ", ";
    arguments += parameter.name;
    if (!parameter.typeName.empty()) arguments += ": " + parameter.typeName;
  }
  std::string signature = operation.name + "(" + arguments + ")";
  if (!returned.empty()) signature += ": " + returned;
  return signature;
}

}  // namespace diagram
