/*
 * Turns the program's arguments into a filled request, or into one error line on the error stream
 * and a usage exit code. The constructor declares the commands and binds their options straight to
 * fields of request_ and to format_, so parsing writes the results there. Parse lets CLI11 read
 * the arguments, then has CheckCombinations settle the command and format and reject options that
 * do not go together. Failures from either step arrive as CLI11 errors, which UsageMessage rewords
 * from what the parser left over and from the options each command declares.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <ostream>

#include "cli/edit_distance.h"
#include "cli/usage_text.h"

namespace cli {

namespace {

// A description as the help prints it: wrapped to the column beside the names.
std::string Described(const std::string& text) { return Wrap(text, kHelpWidth - kHelpNameColumn); }

// Every name passed to AddFormatOption must be a key here. CheckCombinations looks up an accepted
// name with at(), and the std::out_of_range from a missing one is not a CLI11 error, so Parse
// would not catch it.
const std::map<std::string, Format> kFormatNames{
    {"text", Format::Text},      {"markdown", Format::Markdown}, {"json", Format::Json},
    {"csv", Format::Csv},        {"dot", Format::Dot},           {"svg", Format::Svg},
    {"mermaid", Format::Mermaid}};

// The names an option is typed by: "--output", "-o".
std::vector<std::string> OptionNames(const CLI::App& command) {
  // CLI11 keeps names without their dashes, so they are put back to make the names comparable with
  // what was typed. A pure positional such as MODEL has neither long nor short names and adds
  // nothing.
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// How a person asks for more: "see 'ucparticipants-cli list --help'".
std::string SeeHelp(const CLI::App& where, const CLI::App& top) {
  // The two apps are compared by address, so the top level gives the program name alone and a
  // command adds its own name after it.
  return std::string("see '") + kProgram + (&where == &top ? "" : " " + where.get_name()) +
         " --help'";
}

}  // namespace

// The options keep references to request_ and format_, so both must stay at the same address for
// as long as app_ is used. Several commands share a field, such as labels or outputPath, which
// works because one run takes exactly one command.
CommandLine::CommandLine(const std::string& version, const std::string& revision)
    : app_(Wrap(kProgramDescription, kHelpWidth), kProgram) {
  // This must be the same column that Described subtracts from the help width, or wrapped
  // descriptions would no longer fit beside the names.
  app_.get_formatter()->column_width(kHelpNameColumn);
  app_.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app_.get_formatter()->label("Subcommands", "Commands");
  // Set before any command is added, because CLI11 copies the parent's help flag into a subcommand
  // when the subcommand is created.
  app_.set_help_flag("-h,--help", "Print this help and exit");
  app_.set_version_flag("--version",
                        std::string(kProgram) + " " + version + " (revision " + revision + ")",
                        "Print the version and the source revision and exit");
  // Exactly one command must be given. CheckCombinations relies on this when it takes the front of
  // the parsed subcommands without testing for an empty list.
  app_.require_subcommand(1);
  app_.footer(HelpFooter(ProgramExamples()));

  CLI::App* list = AddCommand("list", "Print the use-case list, one label per line", "list", true);
  list->add_flag("--null", request_.nullTerminated,
                 Described("End each label with NUL instead of a line break, as find -print0 "
                           "does; labels are printed as they are"));
  AddFormatOption(list, {"text", "json"},
                  "text (the default) or json: the labels with their qualified names and Ids");

  CLI::App* report =
      AddCommand("report", "Print the report area after reporting the given use cases in turn",
                 "report", true);
  report->add_option("LABEL", request_.labels,
                     Described("Use cases: each by its label as list prints it, its qualified "
                               "name, its plain name (when no other has it) or its Id"));
  report->add_flag("--all", request_.allUseCases,
                   Described("Report every listed use case, in list order"));
  report->add_flag("--raw", request_.raw,
                   Described("Print the exact text, CR LF before every line"));
  AddLinkOption(report);
  AddFormatOption(report, {"text", "markdown", "json", "csv", "dot", "svg", "mermaid"},
                  "text (the default), markdown, json or csv; or a diagram: dot or svg (a "
                  "Graphviz graph of one use case) or mermaid (Markdown with a sequence diagram "
                  "for each interaction and a flowchart for each other behaviour)");

  CLI::App* looseEnds = AddCommand("loose-ends",
                                   "List what the report passes over: unfollowed references, "
                                   "calls no participant answers, empty behaviours, unlisted use "
                                   "cases and packages",
                                   "loose-ends", true);
  looseEnds->add_option("LABEL", request_.labels,
                        Described("Use cases, named as for report (default: every listed one)"));
  AddLinkOption(looseEnds);
  AddFormatOption(looseEnds, {"text", "json"}, "text (the default) or json");

  CLI::App* callers =
      AddCommand("callers", "List the use cases whose behaviours call an operation, and where",
                 "callers", true);
  callers
      ->add_option("OPERATION", request_.operation,
                   Described("The operation: its Id, its qualified name or its plain name (when "
                             "no other operation has it)"))
      ->required();
  AddLinkOption(callers);
  AddFormatOption(callers, {"text", "json"}, "text (the default) or json");

  // The last argument is false because html declares its own required --output below. Passing true
  // would declare the same option twice, which CLI11 refuses.
  CLI::App* html = AddCommand("html",
                              "Write a static HTML site of every listed use case: an index with "
                              "a filter, a page with a diagram for each use case, a page for each "
                              "participant and a matrix",
                              "html", false);
  html->add_option("--output", request_.outputPath,
                   Described("The site's directory, written whole or not at all"))
      ->required()
      ->option_text("DIR REQUIRED");
  html->add_flag("--replace", request_.replaceOutput,
                 Described("Replace the directory even when it holds files and no site this "
                           "program wrote"));
  AddLinkOption(html);

  CLI::App* convert =
      AddCommand("convert", "Write the opened model as a .cvm file", "convert", false);
  // The positional OUTPUT fills the same outputPath field that --output fills for the other
  // commands, so later code has one place to look.
  convert->add_option("OUTPUT", request_.outputPath, Described("The .cvm file to write"))
      ->required()
      ->option_text("FILE REQUIRED");
}

// Declares what all commands have in common. MODEL is added before the caller adds its own
// positionals, and CLI11 fills positionals in order of declaration: in "report m.cvm A B" the
// model is m.cvm and the labels are A and B. The returned pointer belongs to app_.
CLI::App* CommandLine::AddCommand(const std::string& name, const std::string& description,
                                  const std::string& examples, bool output) {
  CLI::App* command = app_.add_subcommand(name, Described(description));
  command->group("Commands");
  command->footer(HelpFooter(CommandExamples(examples)));
  // option_text replaces all that CLI11 would print after the name, its own REQUIRED mark
  // included, so the mark is written out by hand.
  command->add_option("MODEL", request_.modelPath, Described("The model file (.cvm, XMI, zipped)"))
      ->required()
      ->option_text("FILE REQUIRED");
  command->add_flag("--verbose", request_.verbose,
                    Described("List every element the reader skipped or could not resolve"));
  if (output)
    command
        ->add_option("--output", request_.outputPath,
                     Described("Write to this file, whole or not at all, instead of stdout"))
        ->option_text("FILE");
  return command;
}

void CommandLine::AddFormatOption(CLI::App* command, std::vector<std::string> names,
                                  const std::string& description) {
  // All commands share format_, and no check is attached to the option here. CheckCombinations
  // tests the value later, even when --format was not typed, so the initial value of format_ must
  // be in each command's list.
  command->add_option("--format", format_, Described(description))->option_text("FORMAT");
  formats_[command->get_name()] = std::move(names);
}

void CommandLine::AddLinkOption(CLI::App* command) {
  command->add_flag("--link-by-name", request_.linkByName,
                    Described("Read a behaviour that no use case owns as the behaviour of the one "
                              "use case whose name matches its name (blanks, punctuation, letter "
                              "case left out)"));
  command->add_flag("--match-calls-by-name", request_.matchCallsByName,
                    Described("Read a message that names no operation (no signature, no event's "
                              "operation) as a call of the one operation of its receiver named "
                              "as the message is, up to any '('"));
}

std::vector<const CLI::App*> CommandLine::Commands() const {
  // The filter accepts everything, which yields all declared commands. Without a filter,
  // get_subcommands returns only those found on the command line.
  return app_.get_subcommands([](const CLI::App*) { return true; });
}

const std::vector<std::string>& CommandLine::FormatsOf(const std::string& command) const {
  // Static so that the returned reference outlives the call. An empty list means the command has
  // no --format option, as with html and convert.
  static const std::vector<std::string> none;
  const auto found = formats_.find(command);
  return found == formats_.end() ? none : found->second;
}

// What CLI11 cannot check alone: the format a command takes, and which options go together.
void CommandLine::CheckCombinations() {
  const CLI::App* command = app_.get_subcommands().front();
  const std::string name = command->get_name();
  static const std::map<std::string, Command> kCommands{{"list", Command::List},
                                                        {"report", Command::Report},
                                                        {"loose-ends", Command::LooseEnds},
                                                        {"callers", Command::Callers},
                                                        {"convert", Command::Convert},
                                                        {"html", Command::Html}};
  // A new command needs an entry in kCommands too, since at() throws an exception that Parse does
  // not catch.
  request_.command = kCommands.at(name);
  const std::vector<std::string>& formats = FormatsOf(name);
  // The test is against the command's own list, not all known formats: "callers m.cvm --format
  // svg" fails here, although report accepts svg.
  if (!formats.empty() && std::find(formats.begin(), formats.end(), format_) == formats.end()) {
    const std::vector<std::string> near = NearestWords(formats, format_, 1);
    throw CLI::ValidationError(
        "'" + name + "' has no format '" + format_ + "'; " +
        (near.empty() ? "give " + QuotedAlternatives(formats) : "did you mean '" + near[0] + "'?"));
  }
  // Set before the checks below, which read request_.format. Commands without formats get Text,
  // whatever format_ holds.
  request_.format = formats.empty() ? Format::Text : kFormatNames.at(format_);
  if (request_.nullTerminated && request_.format != Format::Text)
    throw CLI::ValidationError("'list': --null goes with the text format only");
  // The label rules below are for report alone. Without this return, loose-ends with no labels
  // would be rejected, though there it means every listed use case.
  if (request_.command != Command::Report) return;
  if (request_.allUseCases && !request_.labels.empty())
    throw CLI::ValidationError("'report' takes either labels or --all, not both");
  if (!request_.allUseCases && request_.labels.empty())
    throw CLI::ValidationError("'report' needs one or more use cases, or --all (" +
                               SeeHelp(*command, app_) + ")");
  if (request_.raw && request_.format != Format::Text)
    throw CLI::ValidationError("'report': --raw goes with the text format only");
  const bool graph = request_.format == Format::Dot || request_.format == Format::Svg;
  // Labels together with --all were refused above, so this catches --all or two or more labels:
  // "report m.cvm A B --format dot" fails, and with one label it passes.
  if (graph && (request_.allUseCases || request_.labels.size() != 1))
    throw CLI::ValidationError("'report': --format " + format_ +
                               " draws one use case; give one label (mermaid draws several)");
}

// Tries the most certain explanation first: an exact match with another command's option, then a
// similar name among the options of where, then a pointer to the help.
std::string CommandLine::UnknownOptionMessage(const CLI::App& where,
                                              const std::string& typed) const {
  // Drops an attached value, so "--fromat=json" is looked up as "--fromat". With no '=', find
  // gives npos and substr keeps the whole text.
  const std::string option = typed.substr(0, typed.find('='));
  const bool top = &where == &app_;
  const std::string of = top ? std::string(kProgram) : "'" + where.get_name() + "'";
  std::vector<std::string> owners;
  for (const CLI::App* command : Commands()) {
    const std::vector<std::string> names = OptionNames(*command);
    if (command != &where && std::find(names.begin(), names.end(), option) != names.end())
      owners.push_back(command->get_name());
  }
  if (top && !owners.empty())
    return "'" + option + "' goes after the command: it is an option of " +
           QuotedAlternatives(owners);
  if (!owners.empty())
    return "'" + option + "' is not an option of " + of + " (it is one of " +
           QuotedAlternatives(owners) + "); " + SeeHelp(where, app_);
  const std::vector<std::string> names = OptionNames(where);
  std::vector<std::string> near;
  // A single-letter option is most likely the first letter of a long one.
  if (option.size() == 2 && option[0] == '-' && option[1] != '-')
    for (const std::string& name : names)
      if (name.size() > 3 && name.compare(0, 3, "--" + option.substr(1)) == 0) near.push_back(name);
  // Spelling is compared only when the first-letter rule found nothing. For "-f" given to report,
  // that rule already yields "--format".
  if (near.empty()) near = NearestWords(names, option, 2);
  const std::string opening =
      option.size() == 2 && option[1] != '-'
          ? "'" + option + "' is not an option of " + of
          : "unknown option '" + option + "'" + (top ? std::string() : " for " + of);
  return opening + "; " +
         (near.empty() ? SeeHelp(where, app_) : "did you mean " + QuotedAlternatives(near) + "?");
}

std::string CommandLine::ExtraArgumentMessage(const CLI::App& where,
                                              const std::string& argument) const {
  // A lone "-" is treated as an ordinary argument, not as an option.
  if (argument.size() > 1 && argument[0] == '-') return UnknownOptionMessage(where, argument);
  if (&where == &app_) {
    std::vector<std::string> names;
    for (const CLI::App* command : Commands()) names.push_back(command->get_name());
    const std::vector<std::string> near = NearestWords(names, argument, 2);
    return "unknown command '" + argument + "'; " +
           (near.empty() ? "give one of " + QuotedAlternatives(names)
                         : "did you mean " + QuotedAlternatives(near) + "?");
  }
  // Collects the positionals in order of declaration, so a third argument to convert is answered
  // with "'convert' takes MODEL OUTPUT, and no more".
  std::vector<std::string> positionals;
  for (const CLI::Option* option : where.get_options())
    if (option->get_positional()) positionals.push_back(option->get_name());
  std::string takes;
  for (const std::string& name : positionals) takes += (takes.empty() ? "" : " ") + name;
  return "'" + where.get_name() + "' takes " + takes + ", and no more: '" + argument +
         "' is one argument too many";
}

// Leftovers are examined before the error's type because CLI11 checks requirements before it
// complains of extra arguments. A mistyped "lst m.cvm" therefore arrives as a missing command, yet
// the useful answer is that "lst" is unknown. Only the first leftover is named.
std::string CommandLine::UsageMessage(const CLI::ParseError& error) const {
  // Arguments left over say the most: a mistyped command or option.
  if (const std::vector<std::string> extra = app_.remaining(); !extra.empty())
    return ExtraArgumentMessage(app_, extra.front());
  for (const CLI::App* command : app_.get_subcommands())
    if (const std::vector<std::string> extra = command->remaining(); !extra.empty())
      return ExtraArgumentMessage(*command, extra.front());
  const std::vector<CLI::App*> parsed = app_.get_subcommands();
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    if (parsed.empty()) {
      std::vector<std::string> names;
      for (const CLI::App* command : Commands()) names.push_back(command->get_name());
      return "no command given; give one of " + QuotedAlternatives(names) + " (" +
             SeeHelp(app_, app_) + ")";
    }
    // Names the first required option that was not given, in order of declaration: "callers m.cvm"
    // is told that it needs OPERATION.
    for (const CLI::Option* option : parsed.front()->get_options())
      if (option->get_required() && option->count() == 0)
        return "'" + parsed.front()->get_name() + "' needs " + option->get_name() + " (" +
               SeeHelp(*parsed.front(), app_) + ")";
  }
  // "--output: 1 required TEXT missing": the option's name stands before the colon.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && !parsed.empty()) {
    const std::string what = error.what();
    const std::string name = what.substr(0, what.find(':'));
    if (const CLI::Option* option = parsed.front()->get_option_no_throw(name))
      return "'" + name + "' of '" + parsed.front()->get_name() + "' needs a value (" +
             option->get_option_text() + ")";
    return "'" + parsed.front()->get_name() + "': " + what;
  }
  // The errors thrown by CheckCombinations end here, their text already complete.
  return error.what();
}

// Returns nothing when the request is ready and the program should go on, otherwise the code to
// exit with. The first element of args must be the program's name, since CLI11 skips it. After an
// error request_ may be partly filled and should not be used.
std::optional<int> CommandLine::Parse(const std::vector<std::string>& args, std::ostream& out,
                                      std::ostream& err) {
  std::vector<const char*> argv;
  // The pointers refer to the strings in args, which outlive the parse.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    // CheckCombinations must run after the parse, which fills the fields it reads, and inside the
    // try, so that its errors are reported in the same way. CLI::Success derives from
    // CLI::ParseError, so its handler has to come first, or --help would be printed as an error.
    app_.parse(static_cast<int>(argv.size()), argv.data());
    CheckCombinations();
  } catch (const CLI::Success& done) {
    // --help or --version.
    return app_.exit(done, out, err);
  } catch (const CLI::ParseError& error) {
    err << kProgram << ": error: " << UsageMessage(error) << '\n';
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace cli
