/*
 * Writes the man page as roff text from the CLI11 description held by CommandLine, together with
 * the texts of cli/usage_text.h. ManPage puts the sections in order, and the helpers turn options,
 * examples and usage lines into macros. Texts taken from the description go through Roff before
 * they join the page, while macros and font changes are added around them unescaped.
 */
#include "cli/man_page.h"

#include <algorithm>

#include "cli/usage_text.h"

namespace cli {

namespace {

// text as roff: backslashes and dashes escaped, the help's line breaks undone, and a line that
// would start with a control character kept as text.
std::string Roff(const std::string& text) {
  // Escapes character by character, so it must run once per text: a second pass would turn the
  // "\-" of the first into "\e\-".
  std::string roff;
  for (const char c : text) {
    if (c == '\\')
      roff += "\\e";
    else if (c == '-')
      roff += "\\-";
    else if (c == '\n')
      roff += ' ';
    else
      roff += c;
  }
  // Checking the start is enough, since line breaks have become blanks and the result is a single
  // line. "\&" prints nothing but keeps the dot or quote from being read as a macro.
  if (!roff.empty() && (roff[0] == '.' || roff[0] == '\'')) roff.insert(0, "\\&");
  return roff;
}

// "\fB\-o\fR, \fB\-\-output\fR \fIFILE\fR": an option's names in bold, its value in italics.
std::string OptionHeading(const CLI::Option& option) {
  // CLI11 gives the names without dashes, so they are put back here, short names before long ones.
  std::string heading;
  std::vector<std::string> names;
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  for (const std::string& name : names)
    heading += (heading.empty() ? "" : ", ") + std::string("\\fB") + Roff(name) + "\\fR";
  std::string value = option.get_option_text();
  // Cuts the mark and all that follows it: "FILE REQUIRED" becomes "FILE".
  if (const std::size_t required = value.find(" REQUIRED"); required != std::string::npos)
    value.erase(required);
  if (!value.empty()) heading += " \\fI" + Roff(value) + "\\fR";
  return heading;
}

std::string Options(const CLI::App& command) {
  std::string page;
  for (const CLI::Option* option : command.get_options()) {
    // An option without a description stays out of the page.
    if (option->get_description().empty()) continue;
    page += ".TP\n";
    page += option->get_positional() ? "\\fI" + Roff(option->get_name()) + "\\fR\n"
                                     : OptionHeading(*option) + "\n";
    page += Roff(option->get_description()) + "\n";
  }
  return page;
}

std::string Examples(const std::vector<Example>& examples) {
  std::string page;
  // .TP takes the next line, the command in bold, as the tag and sets the explanation indented
  // under it.
  for (const auto& [command, what] : examples)
    page += ".TP\n.B " + Roff(command) + "\n" + Roff(what) + "\n";
  return page;
}

// Has CLI11 build the usage line, then strips its label and trailing blanks, because the page sets
// the program's name and layout itself.
std::string Usage(const CLI::App& command) {
  std::string usage = CLI::Formatter().make_usage(&command, command.get_name());
  const std::string prefix = "Usage: ";
  if (usage.compare(0, prefix.size(), prefix) == 0) usage.erase(0, prefix.size());
  while (!usage.empty() && (usage.back() == '\n' || usage.back() == ' ')) usage.pop_back();
  return usage;
}

}  // namespace

std::string ManPage(const CommandLine& commandLine, const std::string& version) {
  const CLI::App& app = commandLine.App();
  std::string page;
  page += ".TH UCPARTICIPANTS\\-CLI 1 \"\" \"ucparticipants\\-cli " + Roff(version) +
          "\" \"User Commands\"\n";
  page += ".SH NAME\nucparticipants\\-cli \\- the participants report of a UML model's use cases\n";
  page += ".SH SYNOPSIS\n";
  // Each command appears twice: here with its usage alone, and under COMMANDS with its description
  // and options.
  for (const CLI::App* command : commandLine.Commands())
    page += ".B ucparticipants\\-cli\n" + Roff(Usage(*command)) + "\n.br\n";
  page += ".B ucparticipants\\-cli\n\\-\\-help | \\-\\-version\n";
  page += ".SH DESCRIPTION\n" + Roff(kProgramDescription) + "\n";
  // The options of the program itself; those of a command follow in its own subsection.
  page += ".SH OPTIONS\n" + Options(app);
  page += ".SH COMMANDS\n";
  for (const CLI::App* command : commandLine.Commands()) {
    page += ".SS " + Roff(command->get_name()) + "\n";
    page += Roff(command->get_description()) + "\n.PP\n";
    page += ".B ucparticipants\\-cli\n" + Roff(Usage(*command)) + "\n";
    page += Options(*command);
  }
  // The program's examples come first, then those of the commands in the order of the help, all in
  // one section.
  page += ".SH EXAMPLES\n" + Examples(ProgramExamples());
  for (const CLI::App* command : commandLine.Commands())
    page += Examples(CommandExamples(command->get_name()));
  page += ".SH EXIT STATUS\n";
  for (const auto& [status, meaning] : ExitStatuses())
    page += ".TP\n.B " + std::to_string(status) + "\n" + Roff(meaning) + "\n";
  page +=
      ".SH SEE ALSO\n.BR ucparticipants (1),\nthe window over the same reports. The output "
      "formats are described in docs/report\\-formats.md of the sources.\n";
  return page;
}

}  // namespace cli
