// The texts that the help and the man page share: what the program is, its exit statuses and
// examples, and the wrapping that keeps the help within a terminal's 80 columns.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace cli {

inline constexpr std::size_t kHelpWidth = 80;
// The width of the help's first column (option names), descriptions wrapped in the rest.
inline constexpr std::size_t kHelpNameColumn = 26;

// The program's one-paragraph description.
extern const char* const kProgramDescription;

// An example: the command line (an LF where it goes on, after a pipe) and what it does.
using Example = std::pair<std::string, std::string>;
const std::vector<Example>& ProgramExamples();
const std::vector<Example>& CommandExamples(const std::string& command);

// The exit statuses, each with what it means.
const std::vector<std::pair<int, std::string>>& ExitStatuses();

// text broken at blanks into lines of at most width bytes (a longer word stays whole), joined
// with LF; the help indents every line after the first.
std::string Wrap(const std::string& text, std::size_t width);

// The help's closing part: the examples and the exit statuses, wrapped to kHelpWidth.
std::string HelpFooter(const std::vector<Example>& examples);

}  // namespace cli
