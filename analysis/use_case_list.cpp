/*
 * Joins each label the engine lists to its Id and to the names the document gives that Id, and
 * writes such a list as one JSON object, keeping the order it was given in both steps.
 */
#include "analysis/use_case_list.h"

#include "analysis/json_writer.h"
#include "analysis/structured_report.h"

namespace analysis {

std::vector<ListedUseCase> ListedUseCases(const report::PrintModelReportModule& engine,
                                          const model_access::ModelDocument& document) {
  std::vector<ListedUseCase> list;
  list.reserve(engine.UseCaseLabelList().size());
  for (std::string_view label : engine.UseCaseLabelList()) {
    ListedUseCase item{std::string(label), engine.UseCaseIdOf(label), {}, {}};
    try {
      // Both names are set only after the lookup and the summary have succeeded, so a ToolError
      // leaves both empty and the entry keeps just its label and Id.
      const ElementSummary summary = SummarizeElement(document.FindElementById(item.id));
      item.qualifiedName = summary.qualifiedName;
      item.name = summary.name;
    } catch (const model_access::ToolError&) {
      // An Id the tool cannot find again (another element shares it): the label still names it.
    }
    list.push_back(std::move(item));
  }
  return list;
}

// The plain name stays out of the JSON, and an entry whose lookup failed passes an empty
// qualifiedName.
std::string UseCaseListJson(const std::string& modelName, const std::vector<ListedUseCase>& list) {
  JsonWriter json;
  json.BeginObject();
  json.Member("document", "ucparticipants-list");
  json.Key("version");
  json.Number(1);
  json.Key("model");
  json.BeginObject();
  json.Member("name", modelName);
  json.EndObject();
  json.Key("useCases");
  json.BeginArray();
  for (const ListedUseCase& useCase : list) {
    json.BeginObject();
    json.Member("label", useCase.label);
    json.Member("qualifiedName", useCase.qualifiedName);
    json.Member("id", useCase.id);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Take();
}

}  // namespace analysis
