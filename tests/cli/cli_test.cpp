// The command line end to end: its output, its exit statuses and its messages.
#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <sstream>

#include "cli/cli_request.h"
#include "cli_test_support.h"

namespace {

// The macro must expand to a string literal, because the path is joined to it by literal
// concatenation.
const std::string kFixture = UCP_CLI_FIXTURES "/withdraw.cvm";

using cli_test::CliRun;
using cli_test::RunRequest;

// Gives a report request on the withdraw fixture with the other fields at their defaults; tests
// then change the model, the format or the choice of use cases as they need.
cli::CliRequest Report(std::vector<std::string> labels, bool raw = false) {
  cli::CliRequest request;
  request.command = cli::Command::Report;
  request.modelPath = kFixture;
  request.labels = std::move(labels);
  request.raw = raw;
  return request;
}

// Starts with the empty line that parts a report from what precedes it, so tests can append it
// directly to the opening heading. The return parameter has no name, hence the two spaces after
// 'Return:'.
const std::string kWithdrawReport =
    "\nSelected Use Case: ATM::Withdraw Cash\n"
    "ATM (Class)\n"
    "    Operation: dispense\n"
    "        Parameter: amount Type: Money\n"
    "        Return:  Type: Boolean\n";

}  // namespace

// No command is set, so the test also relies on listing being the default. Of two use cases with
// one label, the first stays in the list and the second is only named on stderr.
TEST(CliList, PrintsTheListedLabelsAndWarnsOfOnesLeftOut) {
  cli::CliRequest request;
  request.modelPath = kFixture;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out,
            "Withdraw Cash (ATM::Withdraw Cash)\nCheck \"Balance\" (ATM::Check \"Balance\")\n");
  EXPECT_EQ(run.err,
            "warning: use case 'Withdraw Cash (ATM::Withdraw Cash)' (Id 'uc2') is left out of the "
            "list: the use case with Id 'uc1' has the same label\n");
}

// The second use case adds only its heading, which shows that the final line feed comes once,
// after the whole output and not after each report.
TEST(CliReport, PrintsTheReportAreaWithLineFeedsAndOneAtTheEnd) {
  const CliRun run = RunRequest(
      Report({"Withdraw Cash (ATM::Withdraw Cash)", "Check \"Balance\" (ATM::Check \"Balance\")"}));
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "\nOpening Model File: ATM Banking\n" + kWithdrawReport +
                         "\nSelected Use Case: ATM::Check \"Balance\"\n");
}

// Raw output keeps the carriage returns and ends without a line break, unlike the same report in
// the tests around it.
TEST(CliReport, RawPrintsTheExactText) {
  const CliRun run = RunRequest(Report({"Check \"Balance\" (ATM::Check \"Balance\")"}, true));
  EXPECT_EQ(run.out,
            "\r\nOpening Model File: ATM Banking\r\n\r\nSelected Use Case: ATM::Check \"Balance\"");
}

// With no labels given, the flag alone selects the use cases; the text equals that of naming both
// labels in list order.
TEST(CliReport, AllReportsEveryListedUseCaseInListOrder) {
  cli::CliRequest request = Report({});
  request.allUseCases = true;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "\nOpening Model File: ATM Banking\n" + kWithdrawReport +
                         "\nSelected Use Case: ATM::Check \"Balance\"\n");
}

// The valid label stands first on purpose: an empty stdout then shows that all labels are looked
// up before the first report is written.
TEST(CliReport, AnUnknownLabelFailsBeforeAnyOutput) {
  const CliRun run =
      RunRequest(Report({"Check \"Balance\" (ATM::Check \"Balance\")", "Deposit Cash"}));
  EXPECT_EQ(run.status, cli::kExitModelError);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("ucparticipants-cli: error: no use case of '"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("has the label 'Deposit Cash'"), std::string::npos) << run.err;
}

// Comparing the whole of stderr also shows that nothing else is printed. With no place inside a
// file to point at, the line starts with the program's name.
TEST(CliErrors, AModelThatCannotBeOpenedIsOneLineNamingTheFile) {
  cli::CliRequest request;
  request.modelPath = "/no/such/model.cvm";
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitModelError);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ucparticipants-cli: error: cannot open '/no/such/model.cvm': no such file\n");
}

// A failure at a place in the model file is printed as FILE:LINE:COLUMN: error: MESSAGE, the
// form that editors and build logs link to the place.
struct LocatedFailure {
  // Becomes part of the test's name and of its temporary directory's, so it must be unique in the
  // table and hold only letters and digits.
  const char* name;
  const char* fileName;
  const char* content;
  const char* place;    // after the file's path
  const char* message;  // after "cannot open 'PATH': "
};

class CliLocatedFailures : public testing::TestWithParam<LocatedFailure> {};

// Writes the content to a file of its own and compares all of stderr, so the path and place must
// come first, without the program's name before them.
TEST_P(CliLocatedFailures, NameTheFileLineAndColumnFirst) {
  const LocatedFailure& c = GetParam();
  const cli_test::TempDir directory(std::string("located-") + c.name);
  const std::string path = directory / c.fileName;
  // Binary mode keeps the bytes as the table gives them, so the expected lines and columns count
  // exactly those. The stream is a temporary, closed at the end of the statement and thus before
  // the run.
  std::ofstream(path, std::ios::binary) << c.content;
  cli::CliRequest request;
  request.modelPath = path;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitModelError);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, path + c.place + ": error: cannot open '" + path + "': " + c.message + "\n");
}

const LocatedFailure kLocatedFailures[] = {
    {"DuplicateId", "dup.cvm",
     "<cvm version=\"1\" name=\"M\">\n  <element metaclass=\"Model\" id=\"a\" name=\"M\">\n"
     "    <packages><element metaclass=\"Package\" id=\"a\" name=\"P\"/></packages>\n"
     "  </element>\n</cvm>\n",
     ":3:44", "the id 'a' is written twice; first at line 2, column 30"},
    {"MalformedXmi", "bad.uml",
     "<?xml version=\"1.0\"?>\n<xmi:XMI xmlns:xmi=\"http://www.omg.org/XMI\">\n"
     "  <uml:Model name=\"x\"\n</xmi:XMI>\n",
     ":4:1", "not well-formed XML: Error parsing start element tag"},
    {"NoRootElement", "plain.txt", "hello", ":1:1", "no root element: this is not a model file"},
};

// The generator names each test after its case, so a failure shows the case's name and not its
// position in the table.
INSTANTIATE_TEST_SUITE_P(Table, CliLocatedFailures, testing::ValuesIn(kLocatedFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// When every report would be a heading alone, one note on stderr says so and where to look.
struct EmptyReportsCase {
  const char* name;
  cli::Command command;
  const char* useCases;  // the model's owned elements
  // The whole of stderr; empty where no note may appear.
  const char* err;
};

class CliEmptyReports : public testing::TestWithParam<EmptyReportsCase> {};

// Puts the case's elements into an otherwise empty model. The exit status must stay that of
// success, since the note is no error.
TEST_P(CliEmptyReports, AreNotedOnceOnStderr) {
  const EmptyReportsCase& c = GetParam();
  const cli_test::TempDir directory(std::string("empty-") + c.name);
  const std::string path = directory / "m.cvm";
  std::ofstream(path) << "<cvm version=\"1\" name=\"M\"><element metaclass=\"Model\" id=\"m\" "
                         "name=\"M\"><ownedElements>"
                      << c.useCases << "</ownedElements></element></cvm>\n";
  const CliRun run = RunRequest(cli_test::Request(c.command, path));
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.err, c.err);
}

// The cases differ in who owns a behaviour. In the third, an Interaction lies beside the use cases
// and even shares the name of one, yet counts for neither; in the fourth, one owner among two use
// cases is enough to silence the note. The last repeats the model of the second with loose-ends,
// which prints no pointer to itself.
const EmptyReportsCase kEmptyReportsCases[] = {
    {"NoUseCase", cli::Command::List, "<element metaclass=\"Class\" id=\"k\" name=\"K\"/>",
     "note: no use case found; see loose-ends\n"},
    {"OneUseCaseWithoutBehaviour", cli::Command::List,
     "<element metaclass=\"UseCase\" id=\"a\" name=\"A\"/>",
     "note: 1 use case, and it owns no behaviour; see loose-ends\n"},
    {"NoUseCaseOwnsABehaviour", cli::Command::List,
     "<element metaclass=\"UseCase\" id=\"a\" name=\"A\"/>"
     "<element metaclass=\"UseCase\" id=\"b\" name=\"B\"/>"
     "<element metaclass=\"Interaction\" id=\"i\" name=\"A\"/>",
     "note: 2 use cases, none owns a behaviour; see loose-ends\n"},
    {"OneUseCaseOwnsABehaviour", cli::Command::List,
     "<element metaclass=\"UseCase\" id=\"a\" name=\"A\"/>"
     "<element metaclass=\"UseCase\" id=\"b\" name=\"B\"><behaviours>"
     "<element metaclass=\"Activity\" id=\"act\" name=\"b\"/></behaviours></element>",
     ""},
    {"LooseEndsTellsWhyItself", cli::Command::LooseEnds,
     "<element metaclass=\"UseCase\" id=\"a\" name=\"A\"/>", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, CliEmptyReports, testing::ValuesIn(kEmptyReportsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Of 13 use cases with one label, u0 is listed and 12 are left out. The first 10 of these get a
// warning each and the last 2 share one, which makes 11 warnings.
TEST(CliList, UseCasesLeftOutBeyondTheFirstTenAreCounted) {
  const cli_test::TempDir directory("many-left-out");
  const std::string path = directory / "m.cvm";
  std::ofstream model(path);
  model << "<cvm version=\"1\" name=\"M\"><element metaclass=\"Model\" id=\"m\" name=\"M\">"
           "<ownedElements>";
  for (int i = 0; i < 13; ++i)
    model << "<element metaclass=\"UseCase\" id=\"u" << i << "\" name=\"Same\"/>";
  model << "</ownedElements></element></cvm>\n";
  // The stream is still in scope during the run, so it is closed here to get its buffered text
  // into the file first.
  model.close();
  const CliRun run = RunRequest(cli_test::Request(cli::Command::List, path));
  EXPECT_EQ(run.out, "Same (M::Same)\n");
  std::istringstream lines(run.err);
  std::vector<std::string> warnings;
  // Only warnings are kept, as these use cases own no behaviour and stderr may also carry a note
  // about that.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("warning: ")) warnings.push_back(line);
  // ASSERT, because the checks below index up to warnings[10].
  ASSERT_EQ(warnings.size(), 11u) << run.err;
  EXPECT_EQ(warnings[0],
            "warning: use case 'Same (M::Same)' (Id 'u1') is left out of the list: the use case "
            "with Id 'u0' has the same label");
  EXPECT_EQ(warnings[10],
            "warning: 2 more use cases are left out of the list for the same reason; see "
            "loose-ends");
}

// A model text cannot drive a terminal: printed to one, list and the text report escape control
// characters; to a file or a pipe, and with --raw, the bytes stay the model's.
struct TerminalCase {
  const char* name;
  cli::Command command;
  // Set in the request itself, so the test needs no real terminal.
  bool toTerminal;
  bool raw;
  const char* out;
};

class CliTerminal : public testing::TestWithParam<TerminalCase> {};

// One use case has a carriage return, a line feed and a tab in its name; the cases vary only the
// command, the destination and raw.
TEST_P(CliTerminal, EscapesControlCharactersOnlyForATerminal) {
  const TerminalCase& c = GetParam();
  const cli_test::TempDir directory(std::string("terminal-") + c.name);
  const std::string path = directory / "m.cvm";
  // The control characters are written as character references, since an XML parser turns literal
  // ones in an attribute value into spaces.
  std::ofstream(path) << "<cvm version=\"1\" name=\"M\"><element metaclass=\"Model\" id=\"m\" "
                         "name=\"M\"><ownedElements><element metaclass=\"UseCase\" id=\"u\" "
                         "name=\"a&#13;b&#10;c&#9;d\"/></ownedElements></element></cvm>\n";
  cli::CliRequest request = cli_test::Request(c.command, path);
  // A report needs a choice of use cases, while the list takes none.
  request.allUseCases = c.command == cli::Command::Report;
  request.toTerminal = c.toTerminal;
  request.raw = c.raw;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, c.out);
}

// A doubled backslash stands for two printed characters, so '\\r' expects a visible backslash and
// r, while '\r' expects the control character itself. The line feeds of the report's own layout
// are not escaped even for a terminal. In the last case raw wins over the terminal.
const TerminalCase kTerminalCases[] = {
    {"ListToATerminal", cli::Command::List, true, false, "a\\rb\\nc\\td (M::a\\rb\\nc\\td)\n"},
    {"ListToAPipe", cli::Command::List, false, false, "a\rb\nc\td (M::a\rb\nc\td)\n"},
    {"ReportToATerminal", cli::Command::Report, true, false,
     "\nOpening Model File: M\n\nSelected Use Case: M::a\\rb\\nc\\td\n"},
    {"RawReportToATerminal", cli::Command::Report, true, true,
     "\r\nOpening Model File: M\r\n\r\nSelected Use Case: M::a\rb\nc\td"},
};

INSTANTIATE_TEST_SUITE_P(Table, CliTerminal, testing::ValuesIn(kTerminalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line feed is added at the end whatever the text ends with: empty text becomes a single line
// feed, and 'a\rb\n' ends in two. Only a carriage return directly followed by a line feed is
// changed.
TEST(CliOutput, CarriageReturnLineFeedPairsBecomeLineFeeds) {
  EXPECT_EQ(cli::ReportAsLines(""), "\n");
  EXPECT_EQ(cli::ReportAsLines("\r\na\r\n\r\nb"), "\na\n\nb\n");
  EXPECT_EQ(cli::ReportAsLines("a\rb\n"), "a\rb\n\n") << "a lone CR or LF stays";
}

// A model of thousands of use cases, each calling the one operation of its participant; the one
// at failing (if any) names a participant no element is. Gives the text of reporting them all
// in turn, up to the failure.
std::string WriteThousandsOfUseCases(const std::string& path, int failing = -1) {
  // Must stay above the position that the test below passes as failing, or no report would fail.
  constexpr int kUseCases = 4001;
  std::string model =
      "<cvm version=\"1\" name=\"M\"><element metaclass=\"Model\" id=\"m\" name=\"M\">"
      "<ownedElements><element metaclass=\"Class\" id=\"k\" name=\"K\"><operations>"
      "<element metaclass=\"Operation\" id=\"op\" name=\"run\"/></operations></element>";
  // The expected text is put together beside the model and without running the program, so it can
  // also show an error common to shared and unshared runs.
  std::string expected = "\nOpening Model File: M\n";
  for (int u = 0; u < kUseCases; ++u) {
    const std::string n = std::to_string(u);
    // The role's target decides whether the participant is found, while its text, 'K' with the
    // number, is the name the report prints. Each use case thus has a text of its own although all
    // share the class k, and a report out of place is noticed.
    model += "<element metaclass=\"UseCase\" id=\"u" + n + "\" name=\"U" + n +
             "\"><behaviours><element metaclass=\"Collaboration\" id=\"c" + n +
             "\"><roles><element metaclass=\"ClassifierRole\"><base kind=\"1\" target=\"" +
             (u == failing ? "ghost" : "k") + "\">K" + n +
             "</base></element></roles><interactions><element metaclass=\"Interaction\"><messages>"
             "<element metaclass=\"Message\"><action><element metaclass=\"CallAction\"><call "
             "kind=\"1\" target=\"op\">run</call></element></action></element></messages>"
             "</element></interactions></element></behaviours></element>";
    // Reports before the failing one are complete, the failing one leaves only its heading, and
    // later ones leave nothing. With failing at 3500, U0 to U3499 are full, U3500 is a heading,
    // and U3501 to U4000 are absent.
    if (failing < 0 || u < failing)
      expected += "\nSelected Use Case: M::U" + n + "\nK" + n + " (Class)\n    Operation: run\n";
    else if (u == failing)
      expected += "\nSelected Use Case: M::U" + n + "\n";
  }
  std::ofstream(path) << model << "</ownedElements></element></cvm>\n";
  return expected;
}

// The run with this thread kept to one core: the work is then not shared among processes.
CliRun RunOnOneCore(const cli::CliRequest& request) {
  // The thread's full set of cores is saved so that it can be restored after the run.
  cpu_set_t all;
  EXPECT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  // Takes the first core the thread is allowed to use, as core 0 may be outside its set, for
  // instance in a container.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  // A pid of 0 means the calling thread; threads and processes it starts inherit the restriction.
  EXPECT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const CliRun run = RunRequest(request);
  // Without this, the tests that follow in the same process would stay on one core too.
  EXPECT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  return run;
}

// A report of thousands of use cases is shared among processes: in every form, the same output
// in the same order as reporting them in turn, and the same failure.
TEST(CliReport, ThousandsOfUseCasesAreReportedAsInTurn) {
  const cli_test::TempDir directory("thousands");
  // -1 gives a model without a failure; 3500 puts the failure late, after thousands of good
  // reports.
  for (const int failing : {-1, 3500}) {
    const std::string path = directory / ("m" + std::to_string(failing) + ".cvm");
    const std::string expected = WriteThousandsOfUseCases(path, failing);
    for (const cli::Format format :
         {cli::Format::Text, cli::Format::Json, cli::Format::Markdown, cli::Format::Csv}) {
      SCOPED_TRACE(testing::Message()
                   << "failing " << failing << ", format " << static_cast<int>(format));
      cli::CliRequest request = Report({});
      request.modelPath = path;
      request.allUseCases = true;
      request.format = format;
      const CliRun run = RunRequest(request);
      EXPECT_EQ(run.status, failing < 0 ? cli::kExitOk : cli::kExitModelError) << run.err;
      if (format == cli::Format::Text) {
        // Compared with EXPECT_TRUE, since EXPECT_EQ would print both texts, thousands of reports
        // long, on a difference.
        EXPECT_TRUE(run.out == expected) << "the text differs from the reports in turn";
      } else if (failing >= 0) {
        // The structured formats write nothing when a report fails, unlike the text, which keeps
        // all that came before the failure.
        EXPECT_EQ(run.out, "");
      }
      // The run in turn also settles what the expected text does not cover: the structured
      // formats' content and the messages on stderr.
      const CliRun inTurn = RunOnOneCore(request);
      EXPECT_TRUE(run.out == inTurn.out) << "the output differs from the reports in turn";
      EXPECT_EQ(run.err, inTurn.err);
      EXPECT_EQ(run.status, inTurn.status);
    }
  }
}

// Runs the same failing report twice, changing only the format. Text is kept up to the point of
// failure; JSON cut off there could not be parsed, so none of it appears.
TEST(CliReport, AStructuredFormatOfAFailedReportIsNotWrittenAtAll) {
  cli::CliRequest request = Report({"Audit (Loose::Audit)"});
  request.modelPath = UCP_CLI_FIXTURES "/loose.cvm";
  const CliRun text = RunRequest(request);
  EXPECT_EQ(text.status, cli::kExitModelError);
  EXPECT_EQ(text.out,
            "\nOpening Model File: Loose\n\nSelected Use Case: Loose::Audit\nK (Class)\n"
            "    Operation: check\n")
      << "the text keeps what was written before the failure";
  // Only the start of the message is checked; the cause follows after the colon.
  EXPECT_NE(text.err.find("error: cannot report the use case 'Audit (Loose::Audit)': "),
            std::string::npos)
      << text.err;
  request.format = cli::Format::Json;
  const CliRun json = RunRequest(request);
  EXPECT_EQ(json.status, cli::kExitModelError);
  EXPECT_EQ(json.out, "");
}

// Both runs read the same model, and the list on stdout must not depend on verbose. The hint to
// use --verbose is dropped once it is in use.
TEST(CliNotes, OneLineSumsUpWhatTheReaderSkippedAndVerboseListsIt) {
  cli::CliRequest request;
  request.modelPath = UCP_CLI_FIXTURES "/notes.uml";
  const CliRun brief = RunRequest(request);
  EXPECT_EQ(brief.status, cli::kExitOk);
  EXPECT_EQ(brief.out, "Order (Notes::Order)\n");
  EXPECT_EQ(brief.err, "warning: 2 references unresolved; see --verbose\n");

  request.verbose = true;
  const CliRun verbose = RunRequest(request);
  EXPECT_EQ(verbose.out, brief.out);
  std::istringstream lines(verbose.err);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "warning: 2 references unresolved");
  // The notes must come in this order, one line for each of the 2 references counted in the
  // summary.
  for (const char* id : {"'pp1'", "'pp2'"}) {
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with(std::string("note: reference unresolved: ") + id + ": ")) << line;
  }
  // A further line would mean a note that the summary did not count.
  EXPECT_FALSE(std::getline(lines, line)) << line;
}

// The notes that other commands send to stderr are here part of the result on stdout, each with
// the element's qualified name and Id.
TEST(CliNotes, LooseEndsListTheReadersNotesWithTheModel) {
  cli::CliRequest request;
  request.command = cli::Command::LooseEnds;
  request.modelPath = UCP_CLI_FIXTURES "/notes.uml";
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_NE(run.out.find(
                "\n  reader-note: 'Notes::Shop::place::item' (Id 'pp1'): reference unresolved: "),
            std::string::npos)
      << run.out;
}

struct FailureCase {
  const char* name;
  cli::Command command;
  // A file name inside the fixtures directory.
  const char* fixture;
  std::vector<std::string> labels;
  // Used by the callers cases; empty where the command takes no operation.
  const char* operation;
  const char* error;  // the whole stderr line after "ucparticipants-cli: error: "
};

class CliFailures : public testing::TestWithParam<FailureCase> {};

// Fills every request field from the case, so commands that do not use labels or an operation get
// empty ones.
TEST_P(CliFailures, FailWithOneLineAndNoOutput) {
  const FailureCase& c = GetParam();
  cli::CliRequest request;
  request.command = c.command;
  request.modelPath = std::string(UCP_CLI_FIXTURES "/") + c.fixture;
  request.labels = c.labels;
  request.operation = c.operation;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitModelError);
  EXPECT_EQ(run.out, "");
  // Warnings and notes may come before the error, so the comparison starts at the last error
  // prefix. It runs to the end of stderr, which makes the error the final line.
  const std::string err = run.err.substr(run.err.rfind("ucparticipants-cli: error: "));
  EXPECT_EQ(err, std::string("ucparticipants-cli: error: ") + c.error + "\n");
}

// The operation given to callers may be an Id or a qualified name, and the second case's message
// names both attempts. In the third, two operations share the qualified name; the command picks
// neither and gives their Ids, with which the user can ask again.
const FailureCase kFailureCases[] = {
    {"LooseEndsOfAnUnknownLabel",
     cli::Command::LooseEnds,
     "formats.cvm",
     {"Nope"},
     "",
     "no use case of '" UCP_CLI_FIXTURES "/formats.cvm' has the label 'Nope' (the list command "
     "shows the labels)"},
    {"CallersOfNoOperation",
     cli::Command::Callers,
     "formats.cvm",
     {},
     "Shop::Shop::fly",
     "no element of '" UCP_CLI_FIXTURES "/formats.cvm' has the Id 'Shop::Shop::fly', and no "
     "operation has it as qualified name"},
    {"CallersOfAnAmbiguousName",
     cli::Command::Callers,
     "loose.cvm",
     {},
     "Loose::Twin::go",
     "the qualified name 'Loose::Twin::go' names 2 operations (Ids 'op-go1', 'op-go2'); give one "
     "of their Ids"},
};

INSTANTIATE_TEST_SUITE_P(Commands, CliFailures, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the written file by reading it back: the copy must list what the fixture lists, in the
// same order.
TEST(CliConvert, WritesAFileThatListsTheSameUseCases) {
  cli_test::TempDir directory("convert-withdraw");
  const std::string copy = directory / "withdraw.cvm";
  cli::CliRequest convert;
  convert.command = cli::Command::Convert;
  convert.modelPath = kFixture;
  convert.outputPath = copy;
  const CliRun run = RunRequest(convert);
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "");
  cli::CliRequest list;
  list.modelPath = copy;
  EXPECT_EQ(RunRequest(list).out,
            "Withdraw Cash (ATM::Withdraw Cash)\nCheck \"Balance\" (ATM::Check \"Balance\")\n");

  // The same request, now with a directory that does not exist, must fail with a message that
  // names the path; the cause after the colon is left unchecked.
  convert.outputPath = "/no/such/dir/x.cvm";
  const CliRun failed = RunRequest(convert);
  EXPECT_EQ(failed.status, cli::kExitModelError);
  EXPECT_NE(failed.err.find("error: cannot write '/no/such/dir/x.cvm': "), std::string::npos)
      << failed.err;
}
