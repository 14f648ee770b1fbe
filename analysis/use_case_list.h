// The use-case list as data: each listed use case with its label, Id, qualified name and name,
// in list order; and the list as a JSON document.
#pragma once

#include <string>
#include <vector>

#include "model_access/model_access.h"
#include "report/print_model_report_module.h"

namespace analysis {

struct ListedUseCase {
  std::string label;  // as the engine lists it
  std::string id;
  std::string qualifiedName;  // with the root; "" when the tool cannot give it
  std::string name;           // "" when the tool cannot give it
};

// The use cases engine listed, in list order, named as document names them.
std::vector<ListedUseCase> ListedUseCases(const report::PrintModelReportModule& engine,
                                          const model_access::ModelDocument& document);

// The "ucparticipants-list" document (docs/report-formats.md): the model's name, then every use
// case's label, qualified name and Id, in list order.
std::string UseCaseListJson(const std::string& modelName, const std::vector<ListedUseCase>& list);

}  // namespace analysis
