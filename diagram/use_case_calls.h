// A use case's report arranged for drawing: its behaviours in the order the report meets them,
// and every call with the participant and operation it reaches, in call order.
#pragma once

#include <string>
#include <vector>

#include "analysis/structured_report.h"
#include "diagram/call_order.h"

namespace diagram {

struct DrawnCall {
  std::size_t participant;  // index into UseCaseEntry::participants
  std::size_t operation;    // index into that participant's operations
  const analysis::CallSite* site;
  const CallPlace* place;  // nullptr when the order was not recorded
};

struct DrawnBehaviour {
  const analysis::ElementSummary* behaviour;
  std::vector<std::size_t> participants;  // brought in by this behaviour, in report order
  std::vector<DrawnCall> calls;           // by group, then position; unordered ones last
};

std::vector<DrawnBehaviour> ArrangeUseCase(const analysis::UseCaseEntry& useCase,
                                           const CallOrder& order);

// An operation as a diagram shows it: "pay(amount: Money, card: List<Card>): Boolean".
std::string OperationSignature(const analysis::OperationEntry& operation);

}  // namespace diagram
