// What one run of the command line asks for, filled from the arguments by the driver and carried
// out by RunCli.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Command { List, Report, LooseEnds, Callers, Convert, Html };

// The form of the output: text is the report area's own; the others are documented in
// docs/report-formats.md. Dot, Svg and Mermaid draw the use cases.
enum class Format { Text, Markdown, Json, Csv, Dot, Svg, Mermaid };

struct CliRequest {
  Command command = Command::List;
  std::string modelPath;
  std::vector<std::string> labels;  // report, loose-ends: the use cases, in order
  bool allUseCases = false;         // report: every listed use case, in list order
  bool raw = false;                 // report: the report area's exact bytes
  Format format = Format::Text;     // report: any; list, loose-ends and callers: text or json
  bool nullTerminated = false;      // list: each label ended by NUL instead of LF, unescaped
  std::string operation;            // callers: an operation's Id or qualified name
  std::string outputPath;           // list, report, loose-ends, callers: a file instead of stdout;
                                    // convert: the .cvm file to write; html: the site's directory
  bool replaceOutput = false;       // html: a non-empty directory that is no site may be replaced
  bool verbose = false;             // every note of the reader, not only their summary
  bool toTerminal = false;          // stdout is a terminal: list and the text report escape
                                    // control characters of model texts
  bool linkByName = false;          // report, loose-ends, callers: behaviours beside their use
                                    // case read as its own when their names match
  bool matchCallsByName = false;    // report, loose-ends, callers: a message naming no operation
                                    // calls its receiver's one operation of its name
};

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
// The model or the tool failed, a label or operation is unknown, or the output file could not
// be written.
inline constexpr int kExitModelError = 1;
inline constexpr int kExitUsage = 2;  // the arguments were wrong

// Carries out request, writing results to out (or the output file) and warnings and errors to
// err; returns the exit status.
int RunCli(const CliRequest& request, std::ostream& out, std::ostream& err);

// The same for a process that ends right after: the model and what was built from it are left
// in memory rather than freed piece by piece. The caller ends the process without running
// destructors (std::_Exit), once its streams are flushed.
int RunCliLeavingModel(const CliRequest& request, std::ostream& out, std::ostream& err);

// The report text as printed: every CR LF pair as LF, and one LF at the end.
std::string ReportAsLines(std::string_view reportText);

// The same for a terminal: every other control character escaped (\r, \n, \t, \xHH), so that a
// model text cannot move the cursor, retitle or clear the terminal, or break a line.
std::string ReportAsTerminalLines(std::string_view reportText);

}  // namespace cli
