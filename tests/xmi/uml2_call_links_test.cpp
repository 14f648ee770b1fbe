// Calls recorded the ways sequence diagrams and activities of UML 2 tools record them besides a
// signature or a CallOperationAction: through the event at a message's end, and through a
// CallBehaviorAction of an operation's method. One fixture, read as Eclipse UML2 writes it and
// as OMG XMI 2.1 writes the same model; both must give the same report, graph and JSON.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_request.h"
#include "engine_run.h"
#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/load_notes.h"

namespace {

namespace fs = std::filesystem;

using model_tool::ListKind;
using model_tool::ModelGraph;
using model_tool::RefKind;

const char kFixture[] = "uml2_call_links.uml";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The fixture's root as Eclipse UML2 3.x writes it, and the same model in OMG XMI 2.1.
const char kEclipseRoot[] =
    "<uml:Model xmi:version=\"2.0\" xmlns:xmi=\"http://www.omg.org/XMI\" "
    "xmlns:uml=\"http://www.eclipse.org/uml2/3.0.0/UML\" ";
const char kOmgRoot[] =
    "<xmi:XMI xmi:version=\"2.1\" xmlns:xmi=\"http://schema.omg.org/spec/XMI/2.1\" "
    "xmlns:uml=\"http://schema.omg.org/spec/UML/2.1\">\n<uml:Model xmi:type=\"uml:Model\" ";

std::string AsOmgXmi(std::string text) {
  const std::size_t root = text.find(kEclipseRoot);
  if (root == std::string::npos) return "the fixture's root is not the one expected";
  text.replace(root, sizeof kEclipseRoot - 1, kOmgRoot);
  const std::size_t end = text.rfind("</uml:Model>");
  text.insert(end + std::string_view("</uml:Model>").size(), "\n</xmi:XMI>");
  return text;
}

struct Namespace {
  const char* title;
  bool omg;
};

void PrintTo(const Namespace& n, std::ostream* out) { *out << n.title; }

// A fresh, empty directory for one test, removed with it.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(fs::temp_directory_path() /
              ("ucp-call-links-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& file) const { return (path_ / file).string(); }

 private:
  fs::path path_;
};

// The fixture in the namespace asked for: in place, or rewritten into a fresh directory (under
// the same file name, so that the report names the same model).
class FixtureIn {
 public:
  explicit FixtureIn(const Namespace& ns) {
    if (!ns.omg) {
      path_ = xmi_test::Fixture(kFixture);
      return;
    }
    dir_ = std::make_unique<ScratchDir>("omg");
    path_ = *dir_ / kFixture;
    std::ofstream(path_, std::ios::binary) << AsOmgXmi(ReadAll(xmi_test::Fixture(kFixture)));
  }
  const std::string& Path() const { return path_; }

 private:
  std::unique_ptr<ScratchDir> dir_;
  std::string path_;
};

const Namespace kNamespaces[] = {{"EclipseUml2", false}, {"OmgXmi21", true}};

std::string NamespaceName(const ::testing::TestParamInfo<Namespace>& info) {
  return info.param.title;
}

class CallLinksReport : public ::testing::TestWithParam<Namespace> {};

TEST_P(CallLinksReport, ListsAndReportsEveryUseCaseExactly) {
  const FixtureIn fixture(GetParam());
  const xmi_test::EngineRun run = xmi_test::RunEngine(fixture.Path());
  const std::string p = "ATM::";
  std::vector<std::string> labels;
  for (const char* name :
       {"Receive event", "Send event", "Signature wins", "Receive operation event", "Signal event",
        "Unresolved event", "Collaboration event", "Method naming its operation",
        "Method listed by operation", "State calls a method"})
    labels.push_back(std::string(name) + " (" + p + name + ")");
  EXPECT_EQ(run.labels, labels);
  EXPECT_EQ(run.report,
            "\nOpening Model File: uml2_call_links"
            "\n"
            "\nSelected Use Case: ATM::Receive event"
            "\nBank (Class)"
            "\n    Operation: checkPin"
            "\n        Parameter: pin Type: Card"
            "\n"
            "\nSelected Use Case: ATM::Send event"
            "\nBank (Class)"
            "\n    Operation: debit"
            "\n"
            "\nSelected Use Case: ATM::Signature wins"
            "\nBank (Class)"
            "\n    Operation: audit"
            "\n"
            "\nSelected Use Case: ATM::Receive operation event"
            "\nJournal (Class)"
            "\n    Operation: log"
            "\n"
            "\nSelected Use Case: ATM::Signal event"
            "\nBank (Class)"
            "\n"
            "\nSelected Use Case: ATM::Unresolved event"
            "\nBank (Class)"
            "\n"
            "\nSelected Use Case: ATM::Collaboration event"
            "\nJournal (Class)"
            "\n    Operation: log"
            "\n"
            "\nSelected Use Case: ATM::Method naming its operation"
            "\nBank (Class)"
            "\n    Operation: checkPin"
            "\n        Parameter: pin Type: Card"
            "\n"
            "\nSelected Use Case: ATM::Method listed by operation"
            "\nBank (Class)"
            "\n    Operation: lock"
            "\n"
            "\nSelected Use Case: ATM::State calls a method"
            "\nBank (Class)"
            "\n    Operation: lock");
  EXPECT_TRUE(run.warnings.empty());
  // An event left naming an operation that is gone is no reader's note; the call shows it.
  EXPECT_EQ(model_tool::SummarizeNotes(xmi_test::NotesOf(fixture.Path())), "");
}

INSTANTIATE_TEST_SUITE_P(Namespaces, CallLinksReport, ::testing::ValuesIn(kNamespaces),
                         NamespaceName);

// "<metaclass> <kind> <text> <target Id>" of the action of each step of each node of a
// behaviour; the metaclass alone for an action that calls nothing.
std::vector<std::string> Actions(const ModelGraph& graph, const std::string& id) {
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
      std::string line = graph.MetaclassName(graph.Data(*action).metaclass);
      if (const model_tool::RefRecord* call = graph.Ref(*action, RefKind::Call))
        line += " " + std::to_string(call->kind) + " " + std::string(call->text) + " " +
                std::string(graph.TargetId(*call));
      out.push_back(line);
    }
  return out;
}

// The "id" of each object of every "operations" array of a JSON report, in order.
std::vector<std::string> OperationIds(const std::string& json) {
  std::vector<std::string> ids;
  const std::string key = "\"operations\": [";
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
    at += key.size();
    int depth = 0;  // 1 inside an operation, deeper inside its members
    for (; at < json.size(); ++at) {
      const char c = json[at];
      if (c == '"') {
        const std::size_t close = json.find('"', at + 1);
        if (depth == 1 && json.compare(at, 5, "\"id\":") == 0) {
          const std::size_t open = json.find('"', close + 1);
          ids.push_back(json.substr(open + 1, json.find('"', open + 1) - open - 1));
          at = json.find('"', open + 1);
        } else {
          at = close;
        }
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (depth-- == 0) break;
      }
    }
  }
  return ids;
}

struct LinkCase {
  const char* title;
  const char* useCase;
  const char* behaviour;
  std::vector<std::string> actions;       // as Actions gives them
  std::vector<std::string> operationIds;  // the JSON report's, for the use case
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.title; }

const LinkCase kLinks[] = {
    // The message is named for what the user sees; the event names what is called.
    {"ReceiveEndsCallEvent",
     "Receive event",
     "i-receive",
     {"CallAction 1 checkPin op-check"},
     {"op-check"}},
    {"SendEndsEventWhenTheReceiveEndHasNone",
     "Send event",
     "i-send",
     {"CallAction 1 debit op-debit"},
     {"op-debit"}},
    {"SignatureOverBothEvents",
     "Signature wins",
     "i-signature",
     {"CallAction 1 audit op-audit"},
     {"op-audit"}},
    {"ReceiveOperationEventByChildReference",
     "Receive operation event",
     "i-operation-event",
     {"CallAction 1 log op-log"},
     {"op-log"}},
    // The receive end's signal decides, whatever the send end's event and the message's name.
    {"SignalEventIsASend", "Signal event", "i-signal", {"SendAction"}, {}},
    // Like a dangling signature: kind 0, the message's name, the raw id.
    {"EventNamingNoOperation",
     "Unresolved event",
     "i-unresolved",
     {"CallAction 0 verifyPIN op-gone"},
     {}},
    {"EventInACollaborationsInteraction",
     "Collaboration event",
     "i-collaboration",
     {"CallAction 1 log op-log"},
     {"op-log"}},
    // A behaviour that is no operation's method is called as itself: no call of an operation.
    {"BehaviourNamingItsOperation",
     "Method naming its operation",
     "a-names-operation",
     {"CallAction 1 checkPin op-check", "CallBehaviorAction"},
     {"op-check"}},
    {"BehaviourListedAsMethod",
     "Method listed by operation",
     "a-method",
     {"CallAction 1 lock op-lock"},
     {"op-lock"}},
};

class CallLinks : public ::testing::TestWithParam<std::tuple<Namespace, LinkCase>> {};

TEST_P(CallLinks, GiveTheCallASignatureWouldGive) {
  const auto& [ns, c] = GetParam();
  const FixtureIn fixture(ns);
  const ModelGraph graph = model_tool::LoadModelFile(fixture.Path());
  EXPECT_EQ(Actions(graph, c.behaviour), c.actions);

  cli::CliRequest request;
  request.command = cli::Command::Report;
  request.modelPath = fixture.Path();
  request.labels = {std::string(c.useCase) + " (ATM::" + c.useCase + ")"};
  request.format = cli::Format::Json;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(cli::RunCli(request, out, err), cli::kExitOk) << err.str();
  EXPECT_EQ(OperationIds(out.str()), c.operationIds);
}

INSTANTIATE_TEST_SUITE_P(Links, CallLinks,
                         ::testing::Combine(::testing::ValuesIn(kNamespaces),
                                            ::testing::ValuesIn(kLinks)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).title) + "_" +
                                  std::get<1>(info.param).title;
                         });

// The entry's CallBehaviorAction of a method is a call; the trigger of the transition leaving
// the state, a CallEvent of another operation, is not.
TEST(CallLinks, AStateCallsTheMethodsOperationButNotItsTriggers) {
  const ModelGraph graph = model_tool::LoadModelFile(xmi_test::Fixture(kFixture));
  const auto state = graph.FindById("st-open");
  ASSERT_TRUE(state);
  std::vector<std::string> steps;
  for (model_tool::ElementIndex step : graph.List(*state, ListKind::Steps)) {
    const model_tool::RefRecord* call = graph.Ref(step, RefKind::Call);
    steps.push_back(graph.MetaclassName(graph.Data(step).metaclass) + " " +
                    (call ? std::string(graph.TargetId(*call)) : "none"));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"CallAction op-lock"}));
}

// The end's event, and the event's operation, written as hrefs into another file of the model.
TEST(CallLinks, EventsInAnotherFileAreFollowed) {
  const ScratchDir dir("href");
  std::ofstream(dir / "main.uml")
      << "<uml:Model xmi:version=\"2.0\" xmlns:xmi=\"http://www.omg.org/XMI\" "
         "xmlns:uml=\"http://www.eclipse.org/uml2/3.0.0/UML\" xmi:id=\"m\" name=\"M\">\n"
         "<packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"uc\" name=\"U\">\n"
         "<ownedBehavior xmi:type=\"uml:Interaction\" xmi:id=\"i\" name=\"I\">\n"
         "<lifeline xmi:id=\"l\" name=\"bank\"/>\n"
         "<fragment xmi:type=\"uml:MessageOccurrenceSpecification\" xmi:id=\"r\" "
         "covered=\"l\" message=\"msg\">\n"
         "<event xmi:type=\"uml:CallEvent\" href=\"events.uml#ev\"/></fragment>\n"
         "<message xmi:id=\"msg\" name=\"verifyPIN\" receiveEvent=\"r\"/>\n"
         "</ownedBehavior></packagedElement></uml:Model>\n";
  std::ofstream(dir / "events.uml")
      << "<uml:Package xmi:version=\"2.0\" xmlns:xmi=\"http://www.omg.org/XMI\" "
         "xmlns:uml=\"http://www.eclipse.org/uml2/3.0.0/UML\" xmi:id=\"p\" name=\"Events\">\n"
         "<packagedElement xmi:type=\"uml:CallEvent\" xmi:id=\"ev\" name=\"CallEvent1\">\n"
         "<operation href=\"#op\"/></packagedElement>\n"
         "<packagedElement xmi:type=\"uml:Class\" xmi:id=\"bank\" name=\"Bank\">\n"
         "<ownedOperation xmi:id=\"op\" name=\"checkPin\"/></packagedElement>\n"
         "</uml:Package>\n";
  const xmi_test::EngineRun run = xmi_test::RunEngine(dir / "main.uml");
  const ModelGraph graph = model_tool::LoadModelFile(dir / "main.uml");
  EXPECT_EQ(run.report,
            "\nOpening Model File: main"
            "\n"
            "\nSelected Use Case: M::U"
            "\nBank (Class)"
            "\n    Operation: checkPin");
  EXPECT_EQ(Actions(graph, "i"), (std::vector<std::string>{"CallAction 3 checkPin events.uml#op"}));
  EXPECT_TRUE(graph.Notes().empty());
}

TEST(CallLinks, AnEventNamingNoOperationIsALooseEndOfItsUseCase) {
  cli::CliRequest request;
  request.command = cli::Command::LooseEnds;
  request.modelPath = xmi_test::Fixture(kFixture);
  request.labels = {"Unresolved event (ATM::Unresolved event)"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(cli::RunCli(request, out, err), cli::kExitOk) << err.str();
  EXPECT_NE(out.str().find("reference-kind-skipped: 'ATM::Unresolved event::Unresolved::verifyPIN' "
                           "(Id 'm-unresolved#action'): CallAction.Operation 'verifyPIN' "
                           "(target Id 'op-gone') has kind 0"),
            std::string::npos)
      << out.str();
}

}  // namespace
