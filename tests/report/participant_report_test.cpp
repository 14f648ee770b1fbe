// The participants report of one use case and the called operations under each participant.
#include <gtest/gtest.h>

#include <functional>

#include "engine_test_support.h"
#include "report/report_error.h"

using enginetest::Lines;
using enginetest::Rig;
using fake::FakeElement;
using fake::FakeRef;

namespace {

// A model with one use case "Withdraw" owned by the model; tests add behaviours and classes.
struct ReportRig : Rig {
  // Members are initialised in the order they are declared, after the base Rig, so the model
  // exists before root, and root before the use case that takes it as owner.
  FakeElement::Ptr root = model.Add("Model", "m", "Bank");
  FakeElement::Ptr useCase = model.Add("UseCase", "uc", "Withdraw", root);
  // The label is the name followed by the qualified name in parentheses; ReportUseCase finds the
  // use case by this whole text.
  const std::string label = "Withdraw (Bank::Withdraw)";
  const std::string opening = "\r\nOpening Model File: Fake model";

  ReportRig() {
    root->ownedElements = {useCase};
    model.SetRoot(root);
  }
  // The element does not join the root's owned elements; roles and lanes reach it through the id
  // in their reference.
  FakeElement::Ptr Class(const std::string& id, const std::string& name,
                         const std::string& metaclass = "Class") {
    auto element = model.Add(metaclass, id, name, root);
    return element;
  }
  // The id also serves as the name. The metaclass decides what the engine walks: the roles of an
  // exact "Collaboration", the lanes of an "Activity". Behaviours are kept in the order of the
  // calls.
  FakeElement::Ptr Collaboration(const std::string& id,
                                 const std::string& metaclass = "Collaboration") {
    auto c = model.Add(metaclass, id, id, useCase);
    useCase->behaviours.push_back(c);
    return c;
  }
  void AddRole(const FakeElement::Ptr& collaboration, FakeRef ref) {
    // The count of roles is read before the new one is added, so the ids run c1.r0, c1.r1 and so
    // on.
    auto role =
        model.Add("ClassifierRole",
                  collaboration->id + ".r" + std::to_string(collaboration->roles.size()), "r");
    role->base = std::move(ref);
    collaboration->roles.push_back(role);
  }
  void AddLane(const FakeElement::Ptr& behaviour, FakeRef ref) {
    auto lane =
        model.Add("Partition", behaviour->id + ".l" + std::to_string(behaviour->lanes.size()), "l");
    lane->subject = std::move(ref);
    behaviour->lanes.push_back(lane);
  }
  // One interaction with one message per call.
  void AddMessages(const FakeElement::Ptr& collaboration,
                   const std::vector<FakeElement::Ptr>& actions) {
    // This id holds no count, so a second call for the same collaboration would repeat it; pass
    // all its actions in one call.
    auto interaction = model.Add("Interaction", collaboration->id + ".i", "i");
    for (const auto& action : actions) {
      auto message = model.Add("Message", action->id + ".msg", "msg");
      message->action = action;
      interaction->messages.push_back(message);
    }
    collaboration->interactions.push_back(interaction);
  }
  // One node with one step per call.
  void AddSteps(const FakeElement::Ptr& behaviour, const std::vector<FakeElement::Ptr>& actions) {
    // Unlike the interaction's id, this one counts the nodes already there, as in act.n0, so a
    // behaviour can be given several nodes.
    auto node = model.Add("ActionState",
                          behaviour->id + ".n" + std::to_string(behaviour->nodes.size()), "n");
    for (const auto& action : actions) {
      auto step = model.Add("Step", action->id + ".step", "step");
      step->action = action;
      node->steps.push_back(step);
    }
    behaviour->nodes.push_back(node);
  }
  // Opening and listing come first because labels are known only after the list is loaded. To
  // report again on the same rig, call the engine directly, as a second Report would open the
  // model once more.
  std::string Report() {
    OpenAndList();
    EXPECT_TRUE(engine.ReportUseCase(label));
    return Text();
  }
};

}  // namespace

// A use case without participants gets no line saying so; the report ends at the heading.
TEST(ReportUseCase, AUseCaseWithoutBehavioursGivesTheBlankLineAndTheHeading) {
  ReportRig rig;
  EXPECT_EQ(rig.Report(), rig.opening + Lines({"", "Selected Use Case: Bank::Withdraw"}));
}

// Kinds 1 and 3 count; 0, 2 and -1 do not. So atm is reported at the third role, and its later
// role and lane are passed over as repeats. The bank has only uncounted references and never
// appears. Each line shows the text of the reference and the metaclass of the target, not the
// target's name.
TEST(ReportUseCase, ReportsEachParticipantOnceAtItsFirstCountedReference) {
  ReportRig rig;
  auto atm = rig.Class("atm", "ATM");
  auto bank = rig.Class("bank", "Bank");
  auto customer = rig.Class("cust", "Customer", "Actor");
  auto collaboration = rig.Collaboration("c1");
  rig.AddRole(collaboration, FakeRef{0, "ignored kind 0", "bank"});
  // No element has the id "nowhere", so looking it up before checking the kind would end the
  // report with an error.
  rig.AddRole(collaboration, FakeRef{2, "ignored kind 2", "nowhere"});  // target never asked
  rig.AddRole(collaboration, FakeRef{1, "the ATM", "atm"});
  rig.AddRole(collaboration, FakeRef{3, "atm again", "atm"});
  auto activity = rig.Collaboration("a1", "Activity");
  rig.AddLane(activity, FakeRef{3, "Customer lane", "cust"});
  rig.AddLane(activity, FakeRef{1, "ATM lane", "atm"});
  rig.AddLane(activity, FakeRef{-1, "bank", "bank"});
  EXPECT_EQ(rig.Report(), rig.opening + Lines({"", "Selected Use Case: Bank::Withdraw",
                                               "the ATM (Class)", "Customer lane (Actor)"}));
}

TEST(ReportUseCase, ABehaviourNamedCollaborationInOtherLetterCaseIsWalkedThroughItsLanes) {
  ReportRig rig;
  auto atm = rig.Class("atm", "ATM");
  // The metaclass is compared letter for letter, so "collaboration" is not a collaboration. Role
  // and lane name the same class with different texts, and the text in the report tells which of
  // them was read.
  auto near = rig.Collaboration("c1", "collaboration");
  rig.AddRole(near, FakeRef{1, "as role", "atm"});
  rig.AddLane(near, FakeRef{1, "as lane", "atm"});
  EXPECT_EQ(rig.Report(),
            rig.opening + Lines({"", "Selected Use Case: Bank::Withdraw", "as lane (Class)"}));
}

// The calls come as debit, beep, dispense, dispense, but the report follows each class's own list:
// dispense then beep under atm, debit under bank. The second call to dispense adds nothing, and
// reset, which is not called, is left out.
TEST(ReportUseCase, ListsCalledOperationsInTheParticipantsOrderWithTheirParameters) {
  ReportRig rig;
  auto atm = rig.Class("atm", "ATM");
  auto bank = rig.Class("bank", "Bank");
  rig.model.AddOperation(atm, "op-uncalled", "reset", {});
  // A parameter of kind 3 is written as "Return:", and kinds 0, 1 and 2 as "Parameter:". An empty
  // name leaves two blanks after "Return:", and an empty type leaves a blank at the end of the
  // line.
  rig.model.AddOperation(atm, "op-dispense", "dispense",
                         {{"", 3, "Boolean"}, {"amount", 1, "Money"}, {"note", 0, ""}});
  rig.model.AddOperation(atm, "op-beep", "beep", {});
  rig.model.AddOperation(bank, "op-debit", "debit",
                         {{"account", 2, "Account"}, {"ok", 3, "Boolean"}});
  auto collaboration = rig.Collaboration("c1");
  rig.AddRole(collaboration, FakeRef{1, "atm", "atm"});
  rig.AddRole(collaboration, FakeRef{1, "bank", "bank"});
  // Calls in the opposite order of the operations, one called twice, one through kind 3.
  rig.AddMessages(collaboration,
                  {rig.model.AddCall("k1", "op-debit"), rig.model.AddCall("k2", "op-beep", 3),
                   rig.model.AddCall("k3", "op-dispense"), rig.model.AddCall("k4", "op-dispense")});
  EXPECT_EQ(
      rig.Report(),
      rig.opening +
          Lines({"", "Selected Use Case: Bank::Withdraw", "atm (Class)", "    Operation: dispense",
                 "        Return:  Type: Boolean", "        Parameter: amount Type: Money",
                 "        Parameter: note Type: ", "    Operation: beep", "bank (Class)",
                 "    Operation: debit", "        Parameter: account Type: Account",
                 "        Return: ok Type: Boolean"}));
}

TEST(ReportUseCase, OnlyExactCallActionsOfCountedKindsCall) {
  ReportRig rig;
  auto atm = rig.Class("atm", "ATM");
  rig.model.AddOperation(atm, "op-a", "a", {});
  rig.model.AddOperation(atm, "op-b", "b", {});
  rig.model.AddOperation(atm, "op-c", "c", {});
  rig.model.AddOperation(atm, "op-d", "d", {});
  auto activity = rig.Collaboration("act", "Activity");
  rig.AddLane(activity, FakeRef{1, "atm", "atm"});
  // Each step fails in one way: x1 by letter case, x2 by a trailing blank, x4 and x5 by their
  // kinds 2 and 0, x3 by being another action. Only x6 calls. It shares op-d with x3, so the one
  // line in the report also shows that earlier rejected steps do not stop the search.
  auto lowerCase = rig.model.AddCall("x1", "op-a");
  lowerCase->metaclass = "callAction";
  auto trailing = rig.model.AddCall("x2", "op-b");
  trailing->metaclass = "CallAction ";
  auto send = rig.model.AddCall("x3", "op-d");
  send->metaclass = "SendAction";
  rig.AddSteps(activity,
               {lowerCase, trailing, rig.model.AddCall("x4", "op-c", 2),
                rig.model.AddCall("x5", "op-c", 0), send, rig.model.AddCall("x6", "op-d")});
  EXPECT_EQ(rig.Report(), rig.opening + Lines({"", "Selected Use Case: Bank::Withdraw",
                                               "atm (Class)", "    Operation: d"}));
}

TEST(ReportUseCase, EveryBehaviourOfTheUseCaseCountsForEveryParticipant) {
  // The call stands in a collaboration the participant takes no part in; the operation is owned
  // by two participants, and each lists it under its own line.
  ReportRig rig;
  auto atm = rig.Class("atm", "ATM");
  auto kiosk = rig.Class("kiosk", "Kiosk");
  auto shared = rig.model.AddOperation(atm, "op-print", "print", {{"text", 1, "String"}});
  kiosk->operations.push_back(shared);
  // The activity has lanes but no steps, and the collaboration has messages but no roles. The call
  // in the second behaviour must therefore be known before the operations of the first participant
  // are written.
  auto activity = rig.Collaboration("act", "Activity");
  rig.AddLane(activity, FakeRef{1, "atm", "atm"});
  rig.AddLane(activity, FakeRef{1, "kiosk", "kiosk"});
  auto collaboration = rig.Collaboration("c1");
  rig.AddMessages(collaboration, {rig.model.AddCall("k1", "op-print")});
  EXPECT_EQ(rig.Report(),
            rig.opening + Lines({"", "Selected Use Case: Bank::Withdraw", "atm (Class)",
                                 "    Operation: print", "        Parameter: text Type: String",
                                 "kiosk (Class)", "    Operation: print",
                                 "        Parameter: text Type: String"}));
}

TEST(ReportUseCase, TheSameUseCaseTwiceAppendsTheSameReportTwice) {
  ReportRig rig;
  auto atm = rig.Class("atm", "ATM");
  auto collaboration = rig.Collaboration("c1");
  rig.AddRole(collaboration, FakeRef{1, "atm", "atm"});
  const std::string once = Lines({"", "Selected Use Case: Bank::Withdraw", "atm (Class)"});
  // What was already reported is remembered within one report only; otherwise the second run would
  // leave out the ATM line. The opening line is not repeated, since the model is opened once.
  rig.Report();
  EXPECT_TRUE(rig.engine.ReportUseCase(rig.label));
  EXPECT_EQ(rig.Text(), rig.opening + once + once);
}

// An unknown label is answered with false and not with an exception, and not even the blank line
// is written. The bare name "Withdraw" does not match, because the label includes the qualified
// name.
TEST(ReportUseCase, AnUnknownLabelWritesNothing) {
  ReportRig rig;
  rig.OpenAndList();
  EXPECT_FALSE(rig.engine.ReportUseCase("Withdraw"));
  EXPECT_FALSE(rig.engine.ReportUseCase(""));
  EXPECT_EQ(rig.Text(), rig.opening);
}

// A failure keeps what was written before it, and names the use case and what went wrong.
TEST(ReportUseCase, AFailureKeepsWhatWasWrittenAndNamesTheUseCase) {
  struct FailingItem {
    const char* name;
    std::function<void(ReportRig&, const FakeElement::Ptr& collaboration)> add;
    std::string cause;
  };
  const FailingItem items[] = {
      {"a role whose base names no element",
       [](ReportRig& rig, const FakeElement::Ptr& collaboration) {
         // Kind 1 counts, so the target is looked up, and the missing id becomes the cause in the
         // message.
         rig.AddRole(collaboration, FakeRef{1, "ghost", "no-such-id"});
       },
       "no element has the Id 'no-such-id'"},
      {"an item that cannot be taken as a role",
       [](ReportRig& rig, const FakeElement::Ptr& collaboration) {
         // The metaclass text names a role, but the element cannot be used as one. It joins the
         // list directly because AddRole would create a proper role.
         auto bare = std::make_shared<fake::BareElement>("ClassifierRole", "odd");
         rig.model.AddLoose(bare);
         collaboration->roles.push_back(bare);
       },
       "ClassifierRole 'bare' (Id 'odd') cannot be taken as a Role"},
  };
  for (const FailingItem& item : items) {
    SCOPED_TRACE(item.name);
    // The window's text accumulates, so each item needs a fresh rig.
    ReportRig rig;
    auto atm = rig.Class("atm", "ATM");
    auto collaboration = rig.Collaboration("c1");
    // The good role goes in before the failing item, so that one participant line is already
    // written when the failure comes.
    rig.AddRole(collaboration, FakeRef{1, "atm", "atm"});
    item.add(rig, collaboration);
    rig.OpenAndList();
    try {
      rig.engine.ReportUseCase(rig.label);
      ADD_FAILURE() << "no error";
    } catch (const report::ReportError& error) {
      EXPECT_EQ(error.what(),
                "cannot report the use case 'Withdraw (Bank::Withdraw)': " + item.cause);
    }
    // The failing item leaves no partial line behind, and the lines before it are not taken back.
    EXPECT_EQ(rig.Text(),
              rig.opening + Lines({"", "Selected Use Case: Bank::Withdraw", "atm (Class)"}));
  }
}

// The search for called operations reads each message of a use case's behaviours once per
// report, not once per operation searched: a participant of n operations and a behaviour of n
// messages cost the tool about 4 times as many calls at 4n, not 16 times.
TEST(ReportUseCase, TheToolCallsOfAReportGrowLinearlyWithOperationsAndMessages) {
  // Returns the number of tool calls made by one report on a class with n operations, each called
  // by one message.
  auto callsOfReport = [](int n) {
    ReportRig rig;
    auto atm = rig.Class("atm", "ATM");
    std::vector<FakeElement::Ptr> calls;
    for (int i = 0; i < n; ++i) {
      const std::string id = "op" + std::to_string(i);
      rig.model.AddOperation(atm, id, "o" + std::to_string(i), {});
      calls.push_back(rig.model.AddCall("k" + std::to_string(i), id));
    }
    auto collaboration = rig.Collaboration("c1");
    rig.AddRole(collaboration, FakeRef{1, "atm", "atm"});
    rig.AddMessages(collaboration, calls);
    rig.OpenAndList();
    rig.model.log.recording = false;
    // The count is taken after opening and listing, so their calls stay out of the measurement. It
    // goes on rising while the recording of calls is off.
    const std::size_t before = rig.model.log.count;
    EXPECT_TRUE(rig.engine.ReportUseCase(rig.label));
    const std::string text = rig.Text();
    int listed = 0;
    for (std::size_t at = text.find("Operation: "); at != std::string::npos;
         at = text.find("Operation: ", at + 1))
      ++listed;
    // A report that listed too few operations could look cheap, so the count of calls means
    // something only if all n are there.
    EXPECT_EQ(listed, n) << "every operation listed";
    // As integers, a ratio such as 4.98 would be cut to 4 and pass the limit below.
    return static_cast<double>(rig.model.log.count - before);
  };
  const double small = callsOfReport(50);
  const double large = callsOfReport(200);
  // From 50 to 200 is a factor of 4. Linear cost with a fixed part stays at or below 4, while cost
  // that grows with the square comes near 16, so 4.5 separates the two with a little room.
  EXPECT_LT(large / small, 4.5) << small << " calls at 50, " << large << " at 200";
}
