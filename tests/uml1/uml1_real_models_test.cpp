// The UML 1.x models of the shared collection, read in place (zipped, as published): each
// lists its use cases and reports every one of them as pinned in expected/<model>.txt (the
// report area after reporting every use case, as the command line prints it). Two of them hold
// no use case at all; their collaborations are checked in the graph. Each test skips when its
// model is not in UCP_MODELS_DIR.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model_tool/formats/model_loader.h"
#include "real_models.h"
#include "report_harness.h"

namespace {

using uml1_test::RunEngine;
using uml1_test::SharedModel;

struct RealModel {
  const char* name;
  std::vector<std::string> labels;
};

void PrintTo(const RealModel& model, std::ostream* out) { *out << model.name; }

std::string ExpectedReport(const std::string& name) {
  std::ifstream in(std::string(UML1_EXPECTED_DIR) + "/" + name + ".txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Uml1RealModelTest : public ::testing::TestWithParam<RealModel> {};

TEST_P(Uml1RealModelTest, ListsAndReportsAsPinned) {
  const RealModel& model = GetParam();
  UCP_SKIP_UNLESS_REAL_MODEL(std::string(model.name) + ".zargo");
  const uml1_test::EngineRun run = RunEngine(SharedModel(std::string(model.name) + ".zargo"));
  EXPECT_EQ(run.labels, model.labels);
  EXPECT_EQ(run.report + "\n", ExpectedReport(model.name));
  EXPECT_TRUE(run.warnings.empty());
}

const RealModel kRealModels[] = {
    {"u13-argo-umldistilled",
     {"Set Limits (UMLDistilled::Set Limits)", "Analyze Risk (UMLDistilled::Analyze Risk)",
      "Price Deal (UMLDistilled::Price Deal)", "Capture Deal (UMLDistilled::Capture Deal)",
      "Limits Exceeded (UMLDistilled::Limits Exceeded)", "Valuation (UMLDistilled::Valuation)",
      "Update Accounts (UMLDistilled::Update Accounts)",
      "Regular Customer (UMLDistilled::Regular Customer)",
      "Buy a Product (UMLDistilled::Buy a Product)"}},
    {"u14-andromda-animalquiz",
     {"Guess (Data::AnimalQuiz::org.andromda.samples.animalquiz::guess::Guess)"}},
    {"u14-andromda-online-store",
     {"Purchase Items (Data::my::onlinestore::purchase::Purchase Items)"}},
    {"u14-argo-alittlebitofeverything",
     {"UC1 (testing::UC1)", "UC2 (testing::UC2)", " (testing::(unnamed))"}},
    {"u14-argo-profile-subsystem", {}},
    {"u14-argo-sequencediagram", {}},
};

INSTANTIATE_TEST_SUITE_P(SharedModels, Uml1RealModelTest, ::testing::ValuesIn(kRealModels),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// What one collaboration presents: each role's base (kind and text), and for each message the
// called operation's text when its action calls one (kind 1), else "-".
struct CollaborationView {
  std::vector<std::string> roles;
  std::vector<std::string> calls;
};

CollaborationView ViewOf(const model_tool::ModelGraph& graph, const std::string& qualifiedName) {
  using model_tool::ListKind;
  using model_tool::RefKind;
  CollaborationView view;
  for (model_tool::ElementIndex i = 0; i < graph.Size(); ++i) {
    if (graph.QualifiedName(i) != qualifiedName) continue;
    for (auto role : graph.List(i, ListKind::Roles)) {
      const model_tool::RefRecord* base = graph.Ref(role, RefKind::Base);
      view.roles.push_back(std::to_string(base->kind) + " " + std::string(base->text));
    }
    for (auto interaction : graph.List(i, ListKind::Interactions))
      for (auto message : graph.List(interaction, ListKind::Messages)) {
        const model_tool::RefRecord* call = graph.Ref(*graph.Data(message).action, RefKind::Call);
        view.calls.push_back(call && call->kind == 1 ? std::string(call->text) : "-");
      }
  }
  return view;
}

// The calls of these collaborations are actions defined in state machines of other classes.
TEST(Uml1RealModelGraph, CollaborationsWithoutUseCasesResolveRolesAndCalls) {
  UCP_SKIP_UNLESS_REAL_MODEL("u14-argo-profile-subsystem.zargo");
  UCP_SKIP_UNLESS_REAL_MODEL("u14-argo-sequencediagram.zargo");
  const model_tool::ModelGraph profile =
      model_tool::LoadModelFile(SharedModel("u14-argo-profile-subsystem.zargo"));
  const CollaborationView init = ViewOf(profile, "profile-subsystem::Subsystem initialization");
  EXPECT_EQ(init.roles, (std::vector<std::string>{"0 clientSubsystem", "1 InitProfileSubsystem",
                                                  "1 ProfileManagerImpl", "1 ProfileFacade"}));
  EXPECT_EQ(init.calls, (std::vector<std::string>{"-", "init", "-", "setManager"}));

  const model_tool::ModelGraph sequence =
      model_tool::LoadModelFile(SharedModel("u14-argo-sequencediagram.zargo"));
  const CollaborationView logging =
      ViewOf(sequence, "untitledModel::entities::unattachedCollaboration");
  EXPECT_EQ(logging.roles, (std::vector<std::string>{"1 Sender", "1 Receiver", "0 loggerRole"}));
  EXPECT_EQ(logging.calls, (std::vector<std::string>{"-", "-", "-", "-", "log"}));
  EXPECT_TRUE(sequence.Notes().empty());
}

}  // namespace
