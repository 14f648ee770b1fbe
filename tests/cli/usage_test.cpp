// What the command line tells a person whose arguments are wrong, and what its help shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "cli/command_line.h"

namespace {

// Feeds argument lists to cli::CommandLine in process and compares the exit status and both output
// streams with fixed text. Parse is the usual path: it builds a new command line for each call, so
// no state passes from one case to the next. Two parameterised suites take their arguments from
// lists, one of refused arguments and one of calls for help, while accepted arguments are checked
// through the request they fill. The version is checked twice, first in process and then by
// running the built program through a pipe.
const std::string kModel = UCP_EXAMPLES "/atm.cvm";

// What one parse leaves behind. An empty status means the arguments were accepted; a status that
// is set is the exit status the parse itself settled on, as it does for help, the version and
// usage errors.
struct Parsed {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// The arguments are taken by value so that the program name can be put in front without changing
// the caller's table; the command line expects that name first, as in argv.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "ucparticipants-cli");
  cli::CommandLine commandLine("1.2.3", "abc1234");
  std::ostringstream out;
  std::ostringstream err;
  const std::optional<int> status = commandLine.Parse(args, out, err);
  return {status, out.str(), err.str()};
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores. The arguments leave out the program name, which Parse adds.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;  // after "ucparticipants-cli: error: "
};

class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, SayWhatIsWrongOnOneLineWithStatus2) {
  const UsageCase& c = GetParam();
  const Parsed parsed = Parse(c.args);
  EXPECT_EQ(parsed.status, std::optional<int>(cli::kExitUsage));
  EXPECT_EQ(parsed.out, "");
  // The whole stream is compared, so a second line or a missing line end fails just as a wrong
  // word does.
  EXPECT_EQ(parsed.err, std::string("ucparticipants-cli: error: ") + c.error + "\n");
}

// A word close to a known one gets a single suggestion, as 'lst' gets 'list', while 'bogus' gets
// the list of commands. An option that belongs to another command is told apart from an unknown
// one: '--all' after 'list' is answered with 'report', '--frobnicate' only with the help to read.
// The table must stay below kModel, because its entries copy that string and objects of one file
// are initialised in the order they are defined.
const UsageCase kUsageCases[] = {
    {"NoCommand",
     {},
     "no command given; give one of 'list', 'report', 'loose-ends', 'callers', 'html' or "
     "'convert' (see 'ucparticipants-cli --help')"},
    {"ACommandNothingIsNear",
     {"bogus"},
     "unknown command 'bogus'; give one of 'list', 'report', 'loose-ends', 'callers', 'html' "
     "or 'convert'"},
    {"AMistypedCommand", {"lst", kModel}, "unknown command 'lst'; did you mean 'list'?"},
    {"ACommandWithTwoLettersSwapped",
     {"rpeort", kModel},
     "unknown command 'rpeort'; did you mean 'report'?"},
    {"AnUnknownOption",
     {"--frobnicate"},
     "unknown option '--frobnicate'; see 'ucparticipants-cli --help'"},
    {"AnUnknownOptionOfACommand",
     {"list", "--frobnicate", kModel},
     "unknown option '--frobnicate' for 'list'; see 'ucparticipants-cli list --help'"},
    {"AShortOptionThatIsNotOne",
     {"list", "-o", "x", kModel},
     "'-o' is not an option of 'list'; did you mean '--output'?"},
    {"AMistypedOption",
     {"list", "--outptu", "x", kModel},
     "unknown option '--outptu' for 'list'; did you mean '--output'?"},
    {"AnOptionOfAnotherCommand",
     {"list", "--all", kModel},
     "'--all' is not an option of 'list' (it is one of 'report'); see 'ucparticipants-cli list "
     "--help'"},
    {"ACommandsOptionBeforeTheCommand",
     {"--output", "x", "list", kModel},
     "'--output' goes after the command: it is an option of 'list', 'report', 'loose-ends', "
     "'callers' or 'html'"},
    {"AnOptionWithoutItsValue",
     {"list", kModel, "--output"},
     "'--output' of 'list' needs a value (FILE)"},
    {"NoModel", {"list"}, "'list' needs MODEL (see 'ucparticipants-cli list --help')"},
    {"NoOperation",
     {"callers", kModel},
     "'callers' needs OPERATION (see 'ucparticipants-cli callers --help')"},
    {"NoConvertOutput",
     {"convert", kModel},
     "'convert' needs OUTPUT (see 'ucparticipants-cli convert --help')"},
    {"AnArgumentTooMany",
     {"list", kModel, "extra"},
     "'list' takes MODEL, and no more: 'extra' is one argument too many"},
    {"NoUseCase",
     {"report", kModel},
     "'report' needs one or more use cases, or --all (see 'ucparticipants-cli report --help')"},
    {"UseCasesAndAll",
     {"report", "--all", kModel, "Withdraw Cash"},
     "'report' takes either labels or --all, not both"},
    {"AnUnknownFormat",
     {"report", "--all", "--format", "yaml", kModel},
     "'report' has no format 'yaml'; give 'text', 'markdown', 'json', 'csv', 'dot', 'svg' or "
     "'mermaid'"},
    {"AGraphOfEveryUseCase",
     {"report", "--all", "--format", "svg", kModel},
     "'report': --format svg draws one use case; give one label (mermaid draws several)"},
    {"AGraphOfTwoUseCases",
     {"report", "--format", "dot", kModel, "uc-refill", "uc-withdraw"},
     "'report': --format dot draws one use case; give one label (mermaid draws several)"},
    {"ASiteWithoutItsDirectory",
     {"html", kModel},
     "'html' needs --output (see 'ucparticipants-cli html --help')"},
    {"AMistypedFormat",
     {"loose-ends", "--format", "jsn", kModel},
     "'loose-ends' has no format 'jsn'; did you mean 'json'?"},
    {"RawAndAStructuredFormat",
     {"report", "--all", "--raw", "--format", "json", kModel},
     "'report': --raw goes with the text format only"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, UsageErrors, testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// This test holds its own command line, because Parse drops the one it makes and the filled
// request lives in it.
TEST(UsageParse, RightArgumentsFillTheRequest) {
  // With the options and their values set aside, two words follow the command: the first becomes
  // the model path and the second the operation.
  std::vector<std::string> args = {"ucparticipants-cli", "callers", "--format", "json",
                                   "--output",           "o.json",  kModel,     "dispense"};
  cli::CommandLine commandLine("1.2.3", "abc1234");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(commandLine.Parse(args, out, err), std::nullopt) << err.str();
  EXPECT_EQ(commandLine.Request().command, cli::Command::Callers);
  EXPECT_EQ(commandLine.Request().format, cli::Format::Json);
  EXPECT_EQ(commandLine.Request().outputPath, "o.json");
  EXPECT_EQ(commandLine.Request().modelPath, kModel);
  EXPECT_EQ(commandLine.Request().operation, "dispense");
}

// The help of the program and of every command: within 80 columns, ending with examples and the
// exit statuses.
class Help : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Help, FitsEightyColumnsAndEndsWithExamplesAndExitStatuses) {
  const Parsed parsed = Parse(GetParam());
  EXPECT_EQ(parsed.status, std::optional<int>(cli::kExitOk));
  EXPECT_EQ(parsed.err, "");
  std::istringstream lines(parsed.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    // The size counts bytes, so a character of several bytes in UTF-8 would use up more than one
    // of the 80.
    EXPECT_LE(line.size(), 80u) << line;
  }
  // Empty output would go through the loop without one check, so a least number of lines is asked
  // for as well.
  EXPECT_GT(count, 10);
  const std::size_t examples = parsed.out.find("\nExamples:\n  ucparticipants-cli ");
  const std::size_t statuses = parsed.out.find("\nExit status:\n  0  success\n  1  ");
  // Both places must be found before they are compared: npos is the largest size_t, so missing
  // exit statuses would otherwise count as standing after the examples.
  ASSERT_NE(examples, std::string::npos) << parsed.out;
  ASSERT_NE(statuses, std::string::npos) << parsed.out;
  EXPECT_LT(examples, statuses);
  // The search starts at the exit statuses, so the same words earlier in the help do not count.
  EXPECT_NE(parsed.out.find("\n  2  usage error", statuses), std::string::npos) << parsed.out;
}

INSTANTIATE_TEST_SUITE_P(Commands, Help,
                         testing::Values(std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"-h"},
                                         std::vector<std::string>{"list", "--help"},
                                         std::vector<std::string>{"report", "--help"},
                                         std::vector<std::string>{"loose-ends", "--help"},
                                         std::vector<std::string>{"callers", "--help"},
                                         std::vector<std::string>{"convert", "--help"}),
                         [](const auto& info) {
                           // Makes "Programhelp" from {"--help"}, "Programh" from {"-h"} and
                           // "looseends" from {"loose-ends", "--help"}. The dashes have to go
                           // because GoogleTest refuses them in a test name.
                           std::string name = info.param.size() == 1
                                                  ? "Program" + info.param.front()
                                                  : info.param.front();
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

TEST(Version, NamesTheVersionAndTheRevision) {
  const Parsed parsed = Parse({"--version"});
  EXPECT_EQ(parsed.status, std::optional<int>(cli::kExitOk));
  EXPECT_EQ(parsed.out, "ucparticipants-cli 1.2.3 (revision abc1234)\n");
  // The binary's own: the revision of the checkout it was configured in, or "unknown".
  FILE* pipe = ::popen(UCP_CLI_BINARY " --version", "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  // Each fgets takes at most 255 characters, so longer output is gathered piece by piece until the
  // pipe ends.
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) printed += buffer;
  // pclose waits for the program and returns its wait status, which is 0 only after a normal exit
  // with status 0.
  EXPECT_EQ(::pclose(pipe), 0);
  // regex_match must cover the whole output, so nothing may stand before or after the one line.
  // The revision may be any run of characters without spaces or parentheses.
  EXPECT_TRUE(std::regex_match(printed, std::regex(R"(ucparticipants-cli [0-9]+\.[0-9]+\.[0-9]+ )"
                                                   R"(\(revision [^ ()]+\)\n)")))
      << printed;
}

}  // namespace
