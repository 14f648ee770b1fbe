// Naming a use case or an operation on the command line in each way a person types it, and what a
// name that names several or none of them answers.
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using cli_test::CliRun;
using cli_test::RunRequest;

// The request and the expected error texts take this path from the same macro, so a message that
// quotes the path matches byte for byte.
const std::string kNames = UCP_CLI_FIXTURES "/names.cvm";

// Which checks a row gets depends on its strings. An empty error asks for a run without an error
// line, and an empty found skips the check of the output. LooseEndsByPlainName leaves both empty,
// so only its exit status and the absence of an error are checked.
struct NameCase {
  const char* name;
  cli::Command command;
  const char* typed;
  int status;
  const char* found;  // report: the qualified name reported; callers: the operation's Id
  const char* error;  // the whole error line after "ucparticipants-cli: error: ", or ""
};

// Holds no state: it ties the test body to the table, so that each row runs and fails as a test of
// its own.
class CliNames : public testing::TestWithParam<NameCase> {};

TEST_P(CliNames, FindTheOneNamedOrSayWhyNot) {
  const NameCase& c = GetParam();
  cli::CliRequest request = cli_test::Request(c.command, kNames);
  // Callers takes one operation, while the other commands take a list of labels; the typed name is
  // the only entry of that list.
  if (c.command == cli::Command::Callers)
    request.operation = c.typed;
  else
    request.labels = {c.typed};
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, c.status) << run.err;
  // Only the word is searched for, so other text on the standard error does not fail a row whose
  // name is found.
  if (*c.error == '\0') {
    EXPECT_EQ(run.err.find("error:"), std::string::npos) << run.err;
  } else {
    EXPECT_EQ(run.out, "");
    // The last match is taken and compared up to the end of the text. Other lines may come before
    // the error, but nothing may follow it.
    const std::size_t at = run.err.rfind("ucparticipants-cli: error: ");
    // Must stop the test here: substr throws when it is given npos.
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(at), std::string("ucparticipants-cli: error: ") + c.error + "\n");
  }
  if (c.command == cli::Command::Report && *c.found != '\0') {
    // The whole output is compared, so a second use case reported by mistake, such as the namesake
    // in the other package, fails the row.
    EXPECT_EQ(run.out,
              std::string("\nOpening Model File: Bank\n\nSelected Use Case: ") + c.found + "\n");
  }
  if (c.command == cli::Command::Callers && *c.found != '\0') {
    // The callers output holds more than this, so only the part with the operation's Id and the
    // model's name is looked for.
    EXPECT_NE(run.out.find(std::string("(Id '") + c.found + "') in 'Bank'"), std::string::npos)
        << run.out;
  }
}

// A macro rather than kNames, because adjacent literals join at compile time into one const char*
// that lives as long as the program. A std::string put together here would leave the row with a
// dangling pointer.
#define NAMES UCP_CLI_FIXTURES "/names.cvm"

// The rows fix how a suggestion is worded. A near name that is unique is offered plain ('Check
// Balance'), an ambiguous one as its qualified names. 'Bank::Til::dispense' is answered with the
// Till operation alone, not with its namesake in ATM. The candidates are not in alphabetical
// order: Till comes before ATM.
const NameCase kNameCases[] = {
    {"ReportByLabel", cli::Command::Report, "Check Balance (Bank::Kiosk::Check Balance)", 0,
     "Bank::Kiosk::Check Balance", ""},
    {"ReportByQualifiedName", cli::Command::Report, "Bank::Kiosk::Check Balance", 0,
     "Bank::Kiosk::Check Balance", ""},
    {"ReportByPlainName", cli::Command::Report, "Check Balance", 0, "Bank::Kiosk::Check Balance",
     ""},
    {"ReportById", cli::Command::Report, "uc-balance", 0, "Bank::Kiosk::Check Balance", ""},
    {"ReportByTheQualifiedNameOfOneOfTwoNamesakes", cli::Command::Report,
     "Bank::Kiosk::Withdraw Cash", 0, "Bank::Kiosk::Withdraw Cash", ""},
    {"ReportByAnAmbiguousPlainName", cli::Command::Report, "Withdraw Cash", 1, "",
     "the name 'Withdraw Cash' names 2 use cases of '" NAMES
     "'; give one of 'Bank::Branch::Withdraw Cash' or 'Bank::Kiosk::Withdraw Cash'"},
    {"ReportOfATypo", cli::Command::Report, "Chek Balance", 1, "",
     "no use case of '" NAMES "' has the label 'Chek Balance'; did you mean 'Check Balance'?"},
    {"ReportOfATypoOfAnAmbiguousName", cli::Command::Report, "Withdraw Csh", 1, "",
     "no use case of '" NAMES
     "' has the label 'Withdraw Csh'; did you mean 'Bank::Branch::Withdraw Cash' or "
     "'Bank::Kiosk::Withdraw Cash'?"},
    {"ReportOfANameNothingIsNear", cli::Command::Report, "Open Account", 1, "",
     "no use case of '" NAMES "' has the label 'Open Account' (the list command shows the labels)"},
    {"LooseEndsByPlainName", cli::Command::LooseEnds, "Check Balance", 0, "", ""},
    {"LooseEndsOfATypo", cli::Command::LooseEnds, "Check Balanse", 1, "",
     "no use case of '" NAMES "' has the label 'Check Balanse'; did you mean 'Check Balance'?"},
    {"CallersByQualifiedName", cli::Command::Callers, "Bank::Till::closeSession", 0, "op-close",
     ""},
    {"CallersByPlainName", cli::Command::Callers, "closeSession", 0, "op-close", ""},
    {"CallersById", cli::Command::Callers, "op-close", 0, "op-close", ""},
    {"CallersByTheQualifiedNameOfOneOfTwoNamesakes", cli::Command::Callers, "Bank::ATM::dispense",
     0, "op-atm-dispense", ""},
    {"CallersByAnAmbiguousPlainName", cli::Command::Callers, "dispense", 1, "",
     "the name 'dispense' names 2 operations of '" NAMES
     "'; give one of 'Bank::Till::dispense' or 'Bank::ATM::dispense'"},
    {"CallersOfATypo", cli::Command::Callers, "closeSesion", 1, "",
     "no element of '" NAMES
     "' has the Id 'closeSesion', and no operation has it as qualified name; did you mean "
     "'closeSession'?"},
    {"CallersOfATypoOfAQualifiedName", cli::Command::Callers, "Bank::Til::dispense", 1, "",
     "no element of '" NAMES
     "' has the Id 'Bank::Til::dispense', and no operation has it as qualified name; did you "
     "mean 'Bank::Till::dispense'?"},
    {"CallersOfANameNothingIsNear", cli::Command::Callers, "openAccount", 1, "",
     "no element of '" NAMES "' has the Id 'openAccount', and no operation has it as qualified "
     "name"},
};

#undef NAMES

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Names, CliNames, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A name found is reported as the label the list prints: the text is the same whichever way the
// use case was named, and several names are reported in the order given.
TEST(CliNamesReport, EveryFormGivesTheSameReportInTheOrderGiven) {
  cli::CliRequest byLabel = cli_test::Request(cli::Command::Report, kNames);
  byLabel.labels = {"Check Balance (Bank::Kiosk::Check Balance)",
                    "Withdraw Cash (Bank::Branch::Withdraw Cash)"};
  // Copied so that the two requests differ in their labels and in nothing else.
  cli::CliRequest mixed = byLabel;
  mixed.labels = {"uc-balance", "Bank::Branch::Withdraw Cash"};
  const CliRun expected = RunRequest(byLabel);
  // Without a good reference run, the comparison below could pass on two empty outputs.
  ASSERT_EQ(expected.status, cli::kExitOk) << expected.err;
  const CliRun run = RunRequest(mixed);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, expected.out);
  // Equal outputs alone would not show the order, as both runs could sort alike. Sorted by
  // qualified name, Branch would come before Kiosk and fail here.
  EXPECT_LT(run.out.find("Kiosk::Check Balance"), run.out.find("Branch::Withdraw Cash"));
}

}  // namespace
