// The way back from an operation to the use cases that call it: through which behaviour and
// which message or step, and under which participant the report lists it.
#pragma once

#include <string>
#include <vector>

#include "analysis/structured_report.h"
#include "model_access/model_access.h"
#include "report/print_model_report_module.h"

namespace analysis {

struct CallingUseCase {
  std::string label;
  std::string id;
  std::string qualifiedName;
  std::vector<CallSite> calls;                  // every message or step that calls it, once each
  std::vector<ParticipantEntry> reportedUnder;  // as the report lists them; operations left out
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

// The participants of useCase under which its report lists the operation with that Id: those
// that own it, in the report's order, each as its participant line names it.
std::vector<ParticipantEntry> ParticipantsOwning(const model_access::ObjectPtr& useCase,
                                                 const std::string& operationId);

// The use cases listed by engine, in list order, whose behaviours call operation, an operation of
// document.
CallersReport FindCallers(const report::PrintModelReportModule& engine,
                          const model_access::ModelDocument& document,
                          const ElementSummary& operation);

std::string CallersText(const CallersReport& report);
std::string CallersJson(const CallersReport& report);

}  // namespace analysis
