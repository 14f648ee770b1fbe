// Many use cases reported by forked processes: the same text, and the same failure, as reporting
// them in turn, and no process left behind.
#include "report/report_in_processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <optional>

#include "engine_test_support.h"
#include "report/report_error.h"

using enginetest::Rig;
using fake::FakeElement;
using fake::FakeRef;

namespace {

// Nine use cases, each with a collaboration whose role calls an operation of one of three
// classes; the one at index failing (if any) has a role whose base names no element.
struct ManyUseCases : Rig {
  std::vector<std::string> labels;

  explicit ManyUseCases(std::optional<std::size_t> failing = std::nullopt) {
    FakeElement::Ptr root = model.Add("Model", "m", "Bank");
    std::vector<FakeElement::Ptr> classes;
    for (int c = 0; c < 3; ++c) {
      const std::string id = "class" + std::to_string(c);
      classes.push_back(model.Add("Class", id, "Class" + std::to_string(c), root));
      root->ownedElements.push_back(classes.back());
      model.AddOperation(classes.back(), id + ".op", "op" + std::to_string(c),
                         {{"amount", 1, "Money"}});
    }
    for (std::size_t u = 0; u < 9; ++u) {
      const std::string name = "Case" + std::to_string(u);
      FakeElement::Ptr useCase = model.Add("UseCase", "uc" + std::to_string(u), name, root);
      root->ownedElements.push_back(useCase);
      labels.push_back(name + " (Bank::" + name + ")");
      FakeElement::Ptr collaboration = model.Add("Collaboration", "c" + std::to_string(u), "c");
      useCase->behaviours.push_back(collaboration);
      const std::string target = failing == u ? "no-such-id" : "class" + std::to_string(u % 3);
      FakeElement::Ptr role = model.Add("ClassifierRole", "r" + std::to_string(u), "r");
      role->base = FakeRef{1, "role " + std::to_string(u), target};
      collaboration->roles.push_back(role);
      FakeElement::Ptr interaction = model.Add("Interaction", "i" + std::to_string(u), "i");
      FakeElement::Ptr message = model.Add("Message", "msg" + std::to_string(u), "msg");
      message->action = model.AddCall("k" + std::to_string(u), target + ".op");
      interaction->messages.push_back(message);
      collaboration->interactions.push_back(interaction);
    }
    model.SetRoot(root);
    OpenAndList();
  }

  // The report of the labels in turn, and the failure that stopped it, if any.
  std::pair<std::string, std::string> InTurn() {
    std::string failure;
    try {
      for (const std::string& label : labels) engine.ReportUseCase(label);
    } catch (const report::ReportError& error) {
      failure = error.what();
    }
    return {Text(), failure};
  }
  std::pair<std::string, std::string> InProcesses(std::size_t processes) {
    const std::vector<std::string_view> views(labels.begin(), labels.end());
    std::string failure;
    try {
      report::ReportUseCasesInProcesses(engine, views, window, processes);
    } catch (const report::ReportError& error) {
      failure = error.what();
    }
    return {Text(), failure};
  }
};

bool AnyChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD; }

}  // namespace

TEST(ReportInProcesses, GivesTheTextAndTheFailureOfReportingInTurn) {
  // The failing use case in this process's run, in a forked one's, in the last one's; none.
  for (const std::optional<std::size_t> failing :
       {std::optional<std::size_t>(), std::optional<std::size_t>(0), std::optional<std::size_t>(5),
        std::optional<std::size_t>(8)}) {
    const auto inTurn = ManyUseCases(failing).InTurn();
    ASSERT_EQ(inTurn.first.find("role 8 (Class)\r\n    Operation: op2") != std::string::npos,
              !failing)
        << "the reports reach the last use case unless one fails";
    EXPECT_EQ(inTurn.second.empty(), !failing);
    for (const std::size_t processes : {1, 2, 3, 4, 9, 20}) {
      SCOPED_TRACE(testing::Message()
                   << "failing " << failing.value_or(99) << ", " << processes << " processes");
      EXPECT_EQ(ManyUseCases(failing).InProcesses(processes), inTurn);
      EXPECT_FALSE(AnyChildLeft());
    }
  }
}

TEST(ReportInProcesses, ForksOnlyForAReportOfAThousandUseCasesOrMore) {
  EXPECT_EQ(report::ProcessesFor(0), 1u);
  EXPECT_EQ(report::ProcessesFor(999), 1u);
  EXPECT_GE(report::ProcessesFor(1000000), 1u);
  EXPECT_LE(report::ProcessesFor(1000000), 8u);
}
