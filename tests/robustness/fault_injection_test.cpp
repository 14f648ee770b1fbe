// Fault injection through the recording fake tool: the engine is made to fail at each call it
// makes, one call at a time, while opening, listing, reporting and closing. Every failure comes
// out as a ReportError naming what failed; the engine stays consistent and usable; report text
// written before the failure is kept, and what was written is the start of the correct report.
#include <gtest/gtest.h>

#include "fake_tool.h"
#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"
#include "report/report_error.h"

namespace {

using fake::FakeElement;
using fake::FakeRef;

const std::string kOpening = "\r\nOpening Model File: Fake model";
const std::vector<std::string> kLabels = {"Buy (Shop::Sales::Buy)", "Pay (Shop::Till::Pay)"};

// A model that makes the engine use every kind of call it has: a nested package and a
// subsystem, each with a use case; a collaboration and another behaviour whose roles, lanes,
// messages and steps bring in participants and call their operations, with parameters.
struct FaultRig {
  fake::FakeModel model;
  report::BufferReportWindow window;
  report::PrintModelReportModule engine{model.Factory()};

  FaultRig() {
    auto root = model.Add("Model", "m", "Shop");
    auto sales = model.Add("Package", "pkg", "Sales", root);
    auto till = model.Add("Subsystem", "sub", "Till", root);
    root->packages = {sales};
    root->ownedElements = {till};
    auto buy = model.Add("UseCase", "buy", "Buy", sales);
    sales->ownedElements = {buy};
    auto pay = model.Add("UseCase", "pay", "Pay", till);
    till->ownedElements = {pay};

    auto cart = model.Add("Class", "cart", "Cart", root);
    model.AddOperation(cart, "add", "add", {{"item", 1, "Item"}, {"", 3, "Boolean"}});
    model.AddOperation(cart, "drop", "drop", {});
    auto register_ = model.Add("Class", "register", "Register", root);
    model.AddOperation(register_, "open", "open", {{"float", 0, "Cents"}});

    auto collaboration = model.Add("Collaboration", "c", "buy realisation", buy);
    auto role = model.Add("ClassifierRole", "c.r", "r", collaboration);
    role->base = FakeRef{1, "cart", "cart"};
    collaboration->roles = {role};
    auto interaction = model.Add("Interaction", "c.i", "i", collaboration);
    auto callAdd = model.AddCall("call.add", "add");
    auto message = model.Add("Message", "c.m", "1: add", interaction);
    message->action = callAdd;
    interaction->messages = {message};
    collaboration->interactions = {interaction};

    auto activity = model.Add("Activity", "a", "buy steps", buy);
    auto lane = model.Add("Partition", "a.l", "l", activity);
    lane->subject = FakeRef{3, "till", "register"};
    activity->lanes = {lane};
    auto node = model.Add("ActionState", "a.n", "n", activity);
    auto callOpen = model.AddCall("call.open", "open");
    auto step = model.Add("Step", "a.s", "s", node);
    step->action = callOpen;
    node->steps = {step};
    activity->nodes = {node};
    buy->behaviours = {collaboration, activity};

    model.SetRoot(root);
  }

  void OpenAndList() {
    engine.OpenModelFile("m.cvm", window);
    engine.LoadUseCaseList();
  }
  std::string Text() const { return std::string(window.Text().View()); }
  // Makes the n-th call from now fail.
  void FailIn(std::size_t n) { model.log.failAt = model.log.count + n; }
};

std::string InjectedAt(std::size_t call) {
  return "injected failure at call " + std::to_string(call) + " (";
}

// The report of label from a run without failures, after the opening line.
std::string CleanReport(const std::string& label) {
  FaultRig rig;
  rig.OpenAndList();
  rig.engine.ReportUseCase(label);
  return rig.Text().substr(kOpening.size());
}

// A bound on the calls of one procedure of this small model; the loops stop long before.
constexpr std::size_t kMaxCalls = 10000;

TEST(FaultInjection, AFailureAtAnyCallOfOpeningOrListingLeavesTheEngineNotConnected) {
  std::size_t failures = 0;
  for (std::size_t n = 1; n < kMaxCalls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    FaultRig rig;
    rig.model.log.failAt = n;
    try {
      rig.OpenAndList();
    } catch (const report::ReportError& error) {
      ++failures;
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("cannot open 'm.cvm': ") ||
                  message.starts_with("cannot list the use cases of 'm.cvm': "))
          << message;
      EXPECT_NE(message.find(InjectedAt(n)), std::string::npos) << message;
      EXPECT_FALSE(rig.engine.IsConnected());
      EXPECT_TRUE(rig.window.Entries().empty()) << "the use-case list stays as it was";
      EXPECT_TRUE(rig.Text().empty() || rig.Text() == kOpening) << "the report only grows";
      if (rig.model.log.Contains("Application.OpenClient(name,desc,noop,0)")) {
        EXPECT_TRUE(rig.model.log.Contains("Client.Close")) << "what was opened is closed";
        EXPECT_TRUE(rig.model.log.Contains("Application.Shutdown"));
      }
      const std::size_t callsBefore = rig.model.log.count;
      rig.engine.CloseModelFile();
      EXPECT_EQ(rig.model.log.count, callsBefore) << "closing after a failed open calls nothing";

      rig.model.log.failAt.reset();
      ASSERT_NO_THROW(rig.OpenAndList()) << "the engine can open again";
      EXPECT_TRUE(rig.engine.IsConnected());
      EXPECT_EQ(rig.window.Entries(), kLabels);
      continue;
    }
    EXPECT_LT(rig.model.log.count, n) << "no failure although call " << n << " was made";
    EXPECT_EQ(rig.window.Entries(), kLabels);
    break;
  }
  EXPECT_GT(failures, 20u) << "the walk of this model makes dozens of calls";
}

TEST(FaultInjection, AFailureAtAnyCallOfAReportKeepsWhatWasWrittenAndTheEngineGoesOn) {
  for (const std::string& label : kLabels) {
    const std::string clean = CleanReport(label);
    std::size_t failures = 0;
    for (std::size_t n = 1; n < kMaxCalls; ++n) {
      SCOPED_TRACE(label + ", failing call " + std::to_string(n) + " of the report");
      FaultRig rig;
      rig.OpenAndList();
      const std::string before = rig.Text();
      rig.FailIn(n);
      const std::size_t failing = *rig.model.log.failAt;
      try {
        rig.engine.ReportUseCase(label);
      } catch (const report::ReportError& error) {
        ++failures;
        EXPECT_EQ(std::string(error.what()).find("cannot report the use case '" + label + "': "),
                  0u)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(InjectedAt(failing)), std::string::npos)
            << error.what();
        const std::string after = rig.Text();
        ASSERT_TRUE(after.starts_with(before)) << "text written before the failure is kept";
        EXPECT_TRUE(clean.starts_with(after.substr(before.size())))
            << "what was written is the start of the correct report";
        EXPECT_TRUE(rig.engine.IsConnected());
        EXPECT_EQ(rig.window.Entries(), kLabels);

        rig.model.log.failAt.reset();
        ASSERT_NO_THROW(rig.engine.ReportUseCase(label)) << "the engine reports again";
        EXPECT_EQ(rig.Text(), after + clean);
        rig.model.log.calls.clear();
        rig.engine.CloseModelFile();
        EXPECT_EQ(rig.model.log.calls, (std::vector<std::string>{"Client.Finish", "Client.Close",
                                                                 "Application.Shutdown"}));
        continue;
      }
      EXPECT_EQ(rig.Text(), before + clean);
      break;
    }
    if (label == kLabels.front()) {
      EXPECT_GT(failures, 30u);
    }
  }
}

TEST(FaultInjection, AFailureAtAnyCallOfClosingIsReportedAndKeepsTheReport) {
  for (std::size_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + " of closing");
    FaultRig rig;
    rig.OpenAndList();
    rig.engine.ReportUseCase(kLabels.front());
    const std::string before = rig.Text();
    rig.FailIn(n);
    const std::size_t failing = *rig.model.log.failAt;
    try {
      rig.engine.CloseModelFile();
      ADD_FAILURE() << "no error";
    } catch (const report::ReportError& error) {
      EXPECT_EQ(
          std::string(error.what()).find("cannot close the model 'm.cvm': " + InjectedAt(failing)),
          0u)
          << error.what();
    }
    EXPECT_EQ(rig.Text(), before);
  }
}

// CloseModelFile once stopped at its first failing step, leaving the client open and the
// application running when the client refused Finish.
TEST(FaultInjection, AFailedFinishStillClosesTheClientAndShutsTheApplicationDown) {
  FaultRig rig;
  rig.OpenAndList();
  rig.model.log.calls.clear();
  rig.FailIn(1);
  EXPECT_THROW(rig.engine.CloseModelFile(), report::ReportError);
  EXPECT_EQ(rig.model.log.calls,
            (std::vector<std::string>{"Client.Close", "Application.Shutdown"}));
  EXPECT_FALSE(rig.engine.IsConnected());
}

}  // namespace
