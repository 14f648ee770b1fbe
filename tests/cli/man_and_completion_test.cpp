// The man page and the bash completion script the build makes: the page renders and lists what
// the help lists, and the script completes commands, options, --format's values and file names.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/command_line.h"
#include "cli_test_support.h"

namespace {

// The stdout of a shell command, and its exit status.
struct ShellRun {
  int status;
  std::string out;
};

ShellRun Shell(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char buffer[4096];
  while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, read);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The help of a command ("" for the program's own), as the command line prints it.
std::string HelpOf(const std::string& command) {
  std::vector<std::string> args = {"ucparticipants-cli"};
  if (!command.empty()) args.push_back(command);
  args.push_back("--help");
  cli::CommandLine commandLine("0", "0");
  std::ostringstream out;
  std::ostringstream err;
  commandLine.Parse(args, out, err);
  return out.str();
}

// The names a help or a rendered page gives its options and positionals: "-h", "--output",
// "MODEL", from the lines that start with them at the given indent.
std::set<std::string> NamesAt(const std::string& text, const std::string& indent) {
  std::set<std::string> names;
  const std::regex line("^" + indent + "((-[-a-z]+)(, ?(-[-a-z]+))?|([A-Z]+))( |$).*");
  std::istringstream lines(text);
  std::string each;
  while (std::getline(lines, each)) {
    std::smatch match;
    if (!std::regex_match(each, match, line)) continue;
    for (int group : {2, 4, 5})
      if (match[group].matched) names.insert(match[group]);
  }
  return names;
}

// The page's part from a heading line up to the next heading of that level or a higher one.
std::string Section(const std::string& page, const std::string& heading) {
  const std::size_t start = page.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const std::size_t body = start + heading.size() + 2;
  const std::regex next(heading[0] == ' ' ? "\n( {3})?[A-Za-z]" : "\n[A-Z]");
  std::smatch match;
  const std::string rest = page.substr(body);
  return std::regex_search(rest, match, next) ? rest.substr(0, match.position(0)) : rest;
}

TEST(ManPage, RendersAndListsTheOptionsOfTheHelp) {
  if (Shell("command -v man >/dev/null 2>&1").status != 0)
    GTEST_SKIP() << "man is not installed: the page cannot be rendered here";
  cli_test::TempDir directory("man");
  const ShellRun rendered =
      Shell("MANWIDTH=80 MAN_KEEP_FORMATTING= man -P cat -l '" UCP_MAN_PAGE "' 2>'" +
            directory / "stderr" + "'");
  ASSERT_EQ(rendered.status, 0);
  EXPECT_EQ(cli_test::ReadFile(directory / "stderr"), "");
  const std::string& page = rendered.out;
  for (const char* heading :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS", "EXAMPLES", "EXIT STATUS"})
    EXPECT_NE(page.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  EXPECT_EQ(NamesAt(Section(page, "OPTIONS"), " {7}"),
            (std::set<std::string>{"-h", "--help", "--version"}));
  EXPECT_EQ(NamesAt(HelpOf(""), "  "), (std::set<std::string>{"-h", "--help", "--version"}));
  cli::CommandLine commandLine("0", "0");
  for (const CLI::App* command : commandLine.Commands()) {
    const std::string name = command->get_name();
    const std::string section = Section(page, "   " + name);
    EXPECT_NE(section, "") << name;
    const std::set<std::string> names = NamesAt(section, " {7}");
    EXPECT_EQ(names, NamesAt(HelpOf(name), "  ")) << name;
    EXPECT_EQ(names.count("--help") + names.count("MODEL"), 2u) << name;
    EXPECT_NE(page.find("ucparticipants-cli " + name + " [OPTIONS] MODEL"), std::string::npos);
  }
  for (const char* status : {"0", "1", "2"})
    EXPECT_TRUE(std::regex_search(Section(page, "EXIT STATUS"),
                                  std::regex(std::string("(^|\n) {7}") + status + "  ")))
        << status;
}

struct CompletionCase {
  const char* name;
  std::vector<std::string> words;  // the command line so far, the word being completed last
  std::string completions;         // one a line, sorted
};

class Completion : public testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, OffersWhatFitsWhereTheWordStands) {
  const CompletionCase& c = GetParam();
  cli_test::TempDir directory(std::string("completion-") + c.name);
  std::ofstream(directory / "a model.cvm") << "";
  std::ofstream(directory / "b.xmi") << "";
  // Completion as bash does it: the words, the index of the one completed, the function.
  std::ofstream(directory / "complete.sh")
      << "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
         "_ucparticipants_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n";
  std::string command = "cd '" + directory.Path().string() + "' && bash --norc --noprofile " +
                        "complete.sh '" UCP_COMPLETION "'";
  for (const std::string& word : c.words) command += " '" + word + "'";
  const ShellRun run = Shell(command);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, c.completions);
}

const CompletionCase kCompletionCases[] = {
    {"ACommand", {"ucparticipants-cli", "lo"}, "loose-ends\n"},
    {"EveryCommand",
     {"ucparticipants-cli", ""},
     "callers\nconvert\nhtml\nlist\nloose-ends\nreport\n"},
    {"AProgramOption", {"ucparticipants-cli", "--v"}, "--version\n"},
    {"AnOptionOfTheCommand", {"ucparticipants-cli", "list", "--o"}, "--output\n"},
    {"OnlyTheCommandsOwnOptions", {"ucparticipants-cli", "list", "--a"}, "\n"},
    {"AnOptionAfterTheModel", {"ucparticipants-cli", "report", "b.xmi", "--r"}, "--raw\n"},
    {"TheFormatsOfTheCommand",
     {"ucparticipants-cli", "report", "--format", ""},
     "csv\ndot\njson\nmarkdown\nmermaid\nsvg\ntext\n"},
    {"AFormat", {"ucparticipants-cli", "callers", "--format", "j"}, "json\n"},
    {"AModelFile", {"ucparticipants-cli", "list", "a"}, "a model.cvm\n"},
    {"AnOutputFile", {"ucparticipants-cli", "report", "--output", "b"}, "b.xmi\n"},
};

INSTANTIATE_TEST_SUITE_P(Words, Completion, testing::ValuesIn(kCompletionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
