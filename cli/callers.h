// The way back from an operation to the use cases that call it: through which behaviour and
// which message or step, and under which participant the report lists it.
#pragma once

#include <string>
#include <vector>

#include "cli/structured_report.h"
#include "model_access/model_access.h"

namespace cli {

struct CallingUseCase {
  std::string label;
  std::string id;
  std::string qualifiedName;
  std::vector<CallSite> calls;                  // every message or step that calls it, once each
  std::vector<ParticipantEntry> reportedUnder;  // from the use case's report; operations left out
};

struct CallersReport {
  std::string modelName;
  ElementSummary operation;
  std::vector<CallingUseCase> useCases;  // in list order; only those that call it
};

// The messages and steps of useCase's behaviours that call the operation with that Id, by the
// engine's rules (an action whose metaclass is exactly "CallAction", a reference of kind 1 or
// 3 whose target Id is the operation's), each once, in the order of the walk.
std::vector<CallSite> FindCalls(const model_access::ObjectPtr& useCase,
                                const std::string& operationId);

// Adds, to each calling use case, the participants under which report lists the operation.
void AddReportedUnder(CallersReport& callers, const StructuredReport& report);

std::string CallersText(const CallersReport& report);
std::string CallersJson(const CallersReport& report);

}  // namespace cli
