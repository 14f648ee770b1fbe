// A use case as a Graphviz graph: the use case, its behaviours, their participants and the
// operations called on each, the edges of calls labelled by the message or step that calls.
#pragma once

#include <functional>
#include <string>

#include "analysis/structured_report.h"
#include "diagram/call_order.h"
#include "diagram/dot_graph.h"

namespace diagram {

// Where the nodes of a diagram lead, for a diagram shown in a page; empty functions or results
// leave the nodes without links.
struct DiagramLinks {
  std::function<std::string(const analysis::ParticipantEntry&)> participant;
  std::function<std::string(const analysis::ParticipantEntry&, const analysis::OperationEntry&)>
      operation;
};

// The graph of one use case. Node names are made from indexes, never from model texts.
DotGraph UseCaseGraph(const analysis::UseCaseEntry& useCase, const CallOrder& order,
                      const DiagramLinks& links = {});

// Its DOT text.
std::string UseCaseDot(const analysis::UseCaseEntry& useCase, const CallOrder& order,
                       const DiagramLinks& links = {});

}  // namespace diagram
