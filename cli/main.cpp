// ucparticipants-cli: the participants report of a model's use cases, on the command line.
// Exit status: 0 success; 1 the model or the tool failed, a label or operation is unknown, or
// the output file could not be written; 2 usage error.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>

#include "cli/cli_request.h"
#include "cli/temporary_file.h"

namespace {

const std::map<std::string, cli::Format> kFormats{{"text", cli::Format::Text},
                                                  {"markdown", cli::Format::Markdown},
                                                  {"json", cli::Format::Json},
                                                  {"csv", cli::Format::Csv}};

// --format, checked against the names the command takes.
void AddFormatOption(CLI::App* command, std::string& format, std::vector<std::string> names,
                     const std::string& description) {
  command->add_option("--format", format, description)
      ->check(CLI::IsMember(std::move(names)))
      ->type_name("FORMAT");
}

void AddCommonOptions(CLI::App* command, cli::CliRequest& request, bool output) {
  command->add_option("MODEL", request.modelPath, "The model file (.cvm, XMI, zipped)")->required();
  command->add_flag("--verbose", request.verbose,
                    "List every element the reader skipped or could not resolve");
  if (output)
    command
        ->add_option("--output", request.outputPath,
                     "Write to this file, whole or not at all, instead of stdout")
        ->type_name("FILE");
}

void AddLinkOption(CLI::App* command, cli::CliRequest& request) {
  command->add_flag("--link-by-name", request.linkByName,
                    "Read a behaviour that no use case owns as the behaviour of the one use case "
                    "whose name matches its name (blanks, punctuation, letter case left out)");
  command->add_flag("--match-calls-by-name", request.matchCallsByName,
                    "Read a message that names no operation (no signature, no event's operation) "
                    "as a call of the one operation of its receiver named as the message is, up "
                    "to any '('");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Lists the use cases of a UML model and reports the elements that take part in "
      "their behaviours, with the operations those behaviours call.",
      "ucparticipants-cli"};
  app.set_version_flag("--version", std::string("ucparticipants-cli ") + UCP_VERSION);
  app.require_subcommand(1);
  cli::CliRequest request;
  std::string format = "text";

  CLI::App* list = app.add_subcommand("list", "Print the use-case list, one label per line");
  AddCommonOptions(list, request, true);

  CLI::App* report = app.add_subcommand(
      "report", "Print the report area after reporting the given use cases in turn");
  AddCommonOptions(report, request, true);
  report->add_option("LABEL", request.labels, "Use-case labels as the list command prints them");
  report->add_flag("--all", request.allUseCases, "Report every listed use case, in list order");
  report->add_flag("--raw", request.raw, "Print the exact text, CR LF before every line");
  AddLinkOption(report, request);
  AddFormatOption(report, format, {"text", "markdown", "json", "csv"},
                  "text (the default), markdown, json or csv");

  CLI::App* looseEnds =
      app.add_subcommand("loose-ends",
                         "List what the report passes over: unfollowed references, calls no "
                         "participant answers, empty behaviours, unlisted use cases and packages");
  AddCommonOptions(looseEnds, request, true);
  looseEnds->add_option("LABEL", request.labels, "Use-case labels (default: every listed one)");
  AddLinkOption(looseEnds, request);
  AddFormatOption(looseEnds, format, {"text", "json"}, "text (the default) or json");

  CLI::App* callers = app.add_subcommand(
      "callers", "List the use cases whose behaviours call an operation, and where");
  AddCommonOptions(callers, request, true);
  callers->add_option("OPERATION", request.operation, "The operation's Id or qualified name")
      ->required();
  AddLinkOption(callers, request);
  AddFormatOption(callers, format, {"text", "json"}, "text (the default) or json");

  CLI::App* convert = app.add_subcommand("convert", "Write the opened model as a .cvm file");
  AddCommonOptions(convert, request, false);
  convert->add_option("OUTPUT", request.outputPath, "The .cvm file to write")->required();

  try {
    app.parse(argc, argv);
    request.format = kFormats.at(format);
    if (list->parsed()) request.command = cli::Command::List;
    if (looseEnds->parsed()) request.command = cli::Command::LooseEnds;
    if (callers->parsed()) request.command = cli::Command::Callers;
    if (convert->parsed()) request.command = cli::Command::Convert;
    if (report->parsed()) {
      request.command = cli::Command::Report;
      if (request.allUseCases && !request.labels.empty())
        throw CLI::ValidationError("report", "give either labels or --all, not both");
      if (!request.allUseCases && request.labels.empty())
        throw CLI::ValidationError("report", "give one or more labels, or --all");
      if (request.raw && request.format != cli::Format::Text)
        throw CLI::ValidationError("report", "--raw goes with the text format only");
    }
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return error.get_exit_code() == 0 ? code : cli::kExitUsage;
  }
  request.toTerminal = request.outputPath.empty() && ::isatty(STDOUT_FILENO) == 1;
  // A run stopped by a signal while it writes --output or convert's file leaves no temporary.
  cli::RemoveTemporaryFilesOnSignals();
  return cli::RunCli(request, std::cout, std::cerr);
}
