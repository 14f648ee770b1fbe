// The real UML 2 models of the shared collection (read in place): each loads without error and
// lists and reports its use cases as pinned here. None of their use cases is linked to a
// behaviour, so the reports are headings; what their behaviours hold is pinned through the graph.
// Each test skips when its model is not in UCP_MODELS_DIR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_run.h"
#include "model_tool/formats/model_loader.h"
#include "real_models.h"

namespace {

using model_tool::ListKind;
using model_tool::ModelGraph;
using model_tool::RefKind;
using xmi_test::RunEngine;
using xmi_test::SharedModel;

// "<kind> <text>" of one reference of each item of a behaviour's list.
std::vector<std::string> Refs(const ModelGraph& graph, const std::string& id, ListKind list,
                              RefKind ref) {
  std::vector<std::string> out;
  const auto behaviour = graph.FindById(id);
  if (!behaviour) return {"no element " + id};
  for (model_tool::ElementIndex item : graph.List(*behaviour, list)) {
    const model_tool::RefRecord* data = graph.Ref(item, ref);
    out.push_back(data ? std::to_string(data->kind) + " " + std::string(data->text) : "none");
  }
  return out;
}

// "<metaclass> <kind> <text>" of the action of each step of each node of a behaviour.
std::vector<std::string> Calls(const ModelGraph& graph, const std::string& id) {
  std::vector<std::string> out;
  const auto behaviour = graph.FindById(id);
  if (!behaviour) return {"no element " + id};
  for (model_tool::ElementIndex node : graph.List(*behaviour, ListKind::Nodes))
    for (model_tool::ElementIndex step : graph.List(node, ListKind::Steps)) {
      const auto action = graph.Data(step).action;
      if (!action) {
        out.push_back("no action");
        continue;
      }
      const auto& data = graph.Data(*action);
      std::string line = graph.MetaclassName(data.metaclass);
      if (const model_tool::RefRecord* call = graph.Ref(*action, RefKind::Call))
        line += " " + std::to_string(call->kind) + " " + std::string(call->text);
      out.push_back(line);
    }
  return out;
}

std::string Headings(const std::string& document, const std::vector<std::string>& names) {
  std::string report = "\nOpening Model File: " + document;
  for (const std::string& name : names) report += "\n\nSelected Use Case: " + name;
  return report;
}

TEST(Uml2RealModelsTest, TravelAgencyListsItsUseCases) {
  UCP_SKIP_UNLESS_REAL_MODEL("u2-umldesigner-agency.uml");
  const xmi_test::EngineRun run = RunEngine(SharedModel("u2-umldesigner-agency.uml"));
  const std::string p = "Travel Agency::Behaviours::UseCases::";
  const std::vector<std::string> names = {"Offer Catalog Management",
                                          "to Invoice",
                                          "Partner Management",
                                          "Invoice Management",
                                          "to be reminded of customers opportunity",
                                          "to register and update customers data",
                                          "to Consult Reservation Status",
                                          "to create a reservation"};
  std::vector<std::string> labels;
  std::vector<std::string> qualified;
  for (const std::string& name : names) {
    labels.push_back(name + " (" + p + name + ")");
    qualified.push_back(p + name);
  }
  EXPECT_EQ(run.labels, labels);
  EXPECT_EQ(run.report, Headings("u2-umldesigner-agency", qualified));
  EXPECT_TRUE(run.warnings.empty());
}

TEST(Uml2RealModelsTest, AllMappingsListsItsUseCasesAndReadsItsBehaviours) {
  UCP_SKIP_UNLESS_REAL_MODEL("u2-umldesigner-allmappings.uml");
  const xmi_test::EngineRun run = RunEngine(SharedModel("u2-umldesigner-allmappings.uml"));
  EXPECT_EQ(
      run.labels,
      (std::vector<std::string>{
          "UseCaseTest1 (Test::UseCaseTest1)", "UseCaseTest2 (Test::UseCaseTest2)",
          "UseCaseTest3 (Test::UseCaseTest3)", "UseCaseTest4 (Test::Test Subject::UseCaseTest4)"}));
  EXPECT_EQ(run.report, Headings("u2-umldesigner-allmappings",
                                 {"Test::UseCaseTest1", "Test::UseCaseTest2", "Test::UseCaseTest3",
                                  "Test::Test Subject::UseCaseTest4"}));

  const ModelGraph graph = model_tool::LoadModelFile(SharedModel("u2-umldesigner-allmappings.uml"));
  EXPECT_TRUE(graph.Notes().empty());
  // Scenario_0: lifelines through typed properties; messages with and without signatures.
  EXPECT_EQ(Refs(graph, "_Uxn0rcy-EeSE16PflaWmQQ", ListKind::Lanes, RefKind::Subject),
            (std::vector<std::string>{"1 DefaultClass", "1 Class26", "1 Actor3", "1 Actor4"}));
  EXPECT_EQ(Calls(graph, "_Uxn0rcy-EeSE16PflaWmQQ"),
            (std::vector<std::string>{
                "CallAction 0 Message_0", "ReturnAction", "CallAction 0 Message_2", "ReturnAction",
                "CallAction 1 Operation_1", "ReturnAction", "CallAction 1 Operation_2",
                "ReturnAction", "CallAction 1 Operation_2", "CallAction 1 Operation_3",
                "CallAction 0 Message_10", "CallAction 0 Message_11", "CallAction 0 Message_12",
                "ReturnAction", "CallAction 0 Message_14", "ReturnAction"}));
  // Test: a partition that represents nothing, so the owner of the called operation stands in.
  EXPECT_EQ(Refs(graph, "_UxjjMcy-EeSE16PflaWmQQ", ListKind::Lanes, RefKind::Subject),
            (std::vector<std::string>{"0 ActivityPartition_1", "1 DefaultClass"}));
  EXPECT_EQ(Calls(graph, "_UxjjMcy-EeSE16PflaWmQQ"),
            (std::vector<std::string>{"OpaqueAction", "CallAction 1 Operation_1", "OpaqueAction",
                                      "CallBehaviorAction", "AcceptEventAction",
                                      "AcceptEventAction", "AcceptEventAction"}));
}

TEST(Uml2RealModelsTest, InteractionsTestHoldsNoUseCase) {
  UCP_SKIP_UNLESS_REAL_MODEL("u2-umldesigner-interactions-test.uml");
  const xmi_test::EngineRun run = RunEngine(SharedModel("u2-umldesigner-interactions-test.uml"));
  EXPECT_TRUE(run.labels.empty());
  EXPECT_EQ(run.report, "\nOpening Model File: u2-umldesigner-interactions-test");
  const ModelGraph graph =
      model_tool::LoadModelFile(SharedModel("u2-umldesigner-interactions-test.uml"));
  EXPECT_TRUE(graph.Notes().empty());
}

}  // namespace
