// The behaviours of a model that no use case owns or reaches, which the report therefore never
// reads, with the listed use cases whose names match theirs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model_access/model_access.h"
#include "report/print_model_report_module.h"

namespace analysis {

struct UnownedBehaviour {
  model_access::ObjectPtr behaviour;
  // The labels of the listed use cases whose name matches the behaviour's (or, for a
  // collaboration, one of its interactions'), by NameKey, in list order.
  std::vector<std::string> namesakes;
};

// Every Interaction, Activity, StateMachine and Collaboration that stands among the owned elements
// of a model, package or subsystem, anywhere in the model, and that is neither a behaviour of any
// use case nor an interaction of such a behaviour. In the order of a depth-first walk through the
// whole model; each once.
std::vector<UnownedBehaviour> FindUnownedBehaviours(const report::PrintModelReportModule& engine,
                                                    const model_access::ModelDocument& document);

// A name as people match names: ASCII letters in lower case and digits, nothing else of ASCII
// (blanks, punctuation); other bytes as they are. "Pay a Trip" and "payATrip" have one key.
std::string NameKey(std::string_view name);

}  // namespace analysis
