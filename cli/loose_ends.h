// What the participants report passes over without a word: references it does not follow,
// calls that no participant answers, near-miss call actions, empty behaviours and use cases,
// use cases left out of the list, packages the walk never enters, and what the reader skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/structured_report.h"
#include "model_access/model_access.h"
#include "model_tool/graph/model_graph.h"
#include "report/print_model_report_module.h"

namespace cli {

struct LooseEnd {
  std::string kind;        // a stable code, such as "reference-kind-skipped"
  ElementSummary element;  // the element concerned (Id only for a reader's note)
  std::string detail;      // a sentence for a person; model texts quoted
};

struct UseCaseLooseEnds {
  std::string label;
  std::string id;
  std::string qualifiedName;
  std::vector<LooseEnd> looseEnds;
};

struct LooseEndsReport {
  std::string modelName;
  std::vector<LooseEnd> model;  // the model as a whole, in walk order
  std::vector<UseCaseLooseEnds> useCases;
};

// Looks at the opened model through the same object interface and by the same rules as the
// engine. labels must be listed by engine; notes are the reader's.
LooseEndsReport FindLooseEnds(const report::PrintModelReportModule& engine,
                              const model_access::ModelDocument& document,
                              const std::vector<std::string>& labels,
                              const std::vector<model_tool::LoadNote>& notes);

std::string LooseEndsText(const LooseEndsReport& report);
std::string LooseEndsJson(const LooseEndsReport& report);

}  // namespace cli
