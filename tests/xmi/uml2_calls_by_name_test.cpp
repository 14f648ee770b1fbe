// Messages that name no operation: without --match-calls-by-name they call nothing and loose ends
// say what the option would make of each; with it, a message calls the one operation of its
// receiver (own or inherited) named as the message is, up to any '(', and the JSON and loose ends
// say the call was found by name. Two overloads, no such operation, or a lifeline that stands for
// nothing leave a message alone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/cli_request.h"
#include "engine_run.h"

namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun RunCli(cli::Command command, bool byName, cli::Format format = cli::Format::Text,
              const std::string& operation = "") {
  cli::CliRequest request;
  request.command = command;
  request.modelPath = xmi_test::Fixture("uml2_calls_by_name.uml");
  request.allUseCases = true;
  request.format = format;
  request.operation = operation;
  request.matchCallsByName = byName;
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCli(request, out, err);
  return {status, out.str(), err.str()};
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(CallsByName, AreReportedOnlyWhenAskedFor) {
  const std::string heading =
      "\nOpening Model File: uml2_calls_by_name\n\nSelected Use Case: Bank::Withdraw\n"
      "Customer (Actor)\nATM (Class)\n";
  const struct {
    bool byName;
    std::string report;
  } cases[] = {
      {false, heading + "    Operation: eject\nBankServer (Class)\n"},
      {true, heading + "    Operation: verifyPIN\n        Parameter: pin Type: Integer\n"
                       "    Operation: eject\nBankServer (Class)\n    Operation: authorize\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byName ? "--match-calls-by-name" : "by links only");
    const CliRun run = RunCli(cli::Command::Report, c.byName);
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_EQ(run.out, c.report);
    const CliRun json = RunCli(cli::Command::Report, c.byName, cli::Format::Json);
    EXPECT_EQ(Count(json.out, "\"boundBy\": \"name\""), c.byName ? 2u : 0u) << json.out;
  }
}

TEST(CallsByName, LooseEndsSayWhatMatchingByNameDoes) {
  struct Case {
    const char* message;
    const char* kindWithout;
    const char* kindWith;
    const char* detail;  // a part of the detail, with or without the option
  };
  const Case cases[] = {
      {"m1#action", "message-calls-nothing", "call-bound-by-name", "'Bank::ATM::verifyPIN'"},
      {"m2#action", "message-calls-nothing", "call-bound-by-name", "'Bank::Service::authorize'"},
      {"m3#action", "message-calls-nothing", "message-calls-nothing",
       "2 operations of that name ('Bank::ATM::dispense' Id 'atm.dispense1', "
       "'Bank::ATM::dispense' Id 'atm.dispense2')"},
      {"m4#action", "message-calls-nothing", "message-calls-nothing",
       "its receiver 'ATM' has no operation of that name"},
      {"m5#action", "message-calls-nothing", "message-calls-nothing",
       "no lifeline receiving it stands for a classifier"},
  };
  const CliRun without = RunCli(cli::Command::LooseEnds, false);
  const CliRun with = RunCli(cli::Command::LooseEnds, true);
  ASSERT_EQ(without.status, cli::kExitOk) << without.err;
  ASSERT_EQ(with.status, cli::kExitOk) << with.err;
  auto lineOf = [](const std::string& text, const std::string& id) {
    const std::size_t at = text.find("(Id '" + id + "')");
    if (at == std::string::npos) return std::string("(no line for " + id + ")");
    const std::size_t begin = text.rfind('\n', at) + 1;
    return text.substr(begin, text.find('\n', at) - begin);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string lineWithout = lineOf(without.out, c.message);
    const std::string lineWith = lineOf(with.out, c.message);
    EXPECT_EQ(lineWithout.rfind(std::string("  ") + c.kindWithout + ": ", 0), 0u) << lineWithout;
    EXPECT_EQ(lineWith.rfind(std::string("  ") + c.kindWith + ": ", 0), 0u) << lineWith;
    EXPECT_NE(
        (c.kindWith == std::string("call-bound-by-name") ? lineWith : lineWithout).find(c.detail),
        std::string::npos);
  }
  // The signed message is a call like any other.
  EXPECT_EQ(lineOf(without.out, "m6#action"), "(no line for m6#action)");
}

TEST(CallsByName, CallersFindTheCallOnlyWhenAskedFor) {
  EXPECT_NE(RunCli(cli::Command::Callers, false, cli::Format::Text, "atm.verify")
                .out.find("No listed use case calls it."),
            std::string::npos);
  const CliRun with = RunCli(cli::Command::Callers, true, cli::Format::Text, "atm.verify");
  EXPECT_EQ(with.status, cli::kExitOk) << with.err;
  EXPECT_NE(with.out.find("Bank::Withdraw"), std::string::npos) << with.out;
}

}  // namespace
