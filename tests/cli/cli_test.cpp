// The command line end to end: its output, its exit statuses and its messages.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_request.h"

namespace {

const std::string kFixture = UCP_CLI_FIXTURES "/withdraw.cvm";

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun RunRequest(const cli::CliRequest& request) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCli(request, out, err);
  return {status, out.str(), err.str()};
}

cli::CliRequest Report(std::vector<std::string> labels, bool raw = false) {
  cli::CliRequest request;
  request.command = cli::Command::Report;
  request.modelPath = kFixture;
  request.labels = std::move(labels);
  request.raw = raw;
  return request;
}

const std::string kWithdrawReport =
    "\nSelected Use Case: ATM::Withdraw Cash\n"
    "ATM (Class)\n"
    "    Operation: dispense\n"
    "        Parameter: amount Type: Money\n"
    "        Return:  Type: Boolean\n";

}  // namespace

TEST(CliList, PrintsTheListedLabelsAndWarnsOfOnesLeftOut) {
  cli::CliRequest request;
  request.modelPath = kFixture;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "Withdraw Cash (ATM::Withdraw Cash)\nCheck \"Balance\" (ATM::Check \"Balance\")\n");
  EXPECT_EQ(run.err,
            "warning: use case 'Withdraw Cash (ATM::Withdraw Cash)' (Id 'uc2') is left out of the "
            "list: the use case with Id 'uc1' has the same label\n");
}

TEST(CliReport, PrintsTheReportAreaWithLineFeedsAndOneAtTheEnd) {
  const CliRun run = RunRequest(Report({"Withdraw Cash (ATM::Withdraw Cash)",
                                     "Check \"Balance\" (ATM::Check \"Balance\")"}));
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "\nOpening Model File: ATM Banking\n" + kWithdrawReport +
                         "\nSelected Use Case: ATM::Check \"Balance\"\n");
}

TEST(CliReport, RawPrintsTheExactText) {
  const CliRun run = RunRequest(Report({"Check \"Balance\" (ATM::Check \"Balance\")"}, true));
  EXPECT_EQ(run.out, "\r\nOpening Model File: ATM Banking\r\n\r\nSelected Use Case: ATM::Check \"Balance\"");
}

TEST(CliReport, AllReportsEveryListedUseCaseInListOrder) {
  cli::CliRequest request = Report({});
  request.allUseCases = true;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "\nOpening Model File: ATM Banking\n" + kWithdrawReport +
                         "\nSelected Use Case: ATM::Check \"Balance\"\n");
}

TEST(CliReport, AnUnknownLabelFailsBeforeAnyOutput) {
  const CliRun run = RunRequest(Report({"Check \"Balance\" (ATM::Check \"Balance\")", "Withdraw Cash"}));
  EXPECT_EQ(run.status, cli::kExitModelError);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("ucparticipants-cli: error: no use case of '"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("has the label 'Withdraw Cash'"), std::string::npos) << run.err;
}

TEST(CliErrors, AModelThatCannotBeOpenedIsOneLineNamingTheFile) {
  cli::CliRequest request;
  request.modelPath = "/no/such/model.cvm";
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitModelError);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ucparticipants-cli: error: cannot open '/no/such/model.cvm': no such file\n");
}

TEST(CliOutput, CarriageReturnLineFeedPairsBecomeLineFeeds) {
  EXPECT_EQ(cli::ReportAsLines(""), "\n");
  EXPECT_EQ(cli::ReportAsLines("\r\na\r\n\r\nb"), "\na\n\nb\n");
  EXPECT_EQ(cli::ReportAsLines("a\rb\n"), "a\rb\n\n") << "a lone CR or LF stays";
}
