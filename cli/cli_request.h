// What one run of the command line asks for, filled from the arguments by the driver and carried
// out by RunCli.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

enum class Command { List, Report };

struct CliRequest {
  Command command = Command::List;
  std::string modelPath;
  std::vector<std::string> labels;  // report: the use cases to report, in order
  bool allUseCases = false;         // report: every listed use case, in list order
  bool raw = false;                 // report: the report area's exact bytes
};

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitModelError = 1;  // the model or the tool failed, or a label is unknown
inline constexpr int kExitUsage = 2;       // the arguments were wrong

// Carries out request, writing results to out and warnings and errors to err; returns the
// exit status.
int RunCli(const CliRequest& request, std::ostream& out, std::ostream& err);

// The report text as printed: every CR LF pair as LF, and one LF at the end.
std::string ReportAsLines(std::string_view reportText);

}  // namespace cli
