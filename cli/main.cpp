// ucparticipants-cli: the participants report of a model's use cases, on the command line.
// Exit status: 0 success; 1 the model or the tool failed, or a label is unknown; 2 usage error.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_request.h"

int main(int argc, char** argv) {
  CLI::App app{"Lists the use cases of a UML model and reports the elements that take part in "
               "their behaviours, with the operations those behaviours call.",
               "ucparticipants-cli"};
  app.set_version_flag("--version", std::string("ucparticipants-cli ") + UCP_VERSION);
  app.require_subcommand(1);
  cli::CliRequest request;

  CLI::App* list = app.add_subcommand("list", "Print the use-case list, one label per line");
  list->add_option("MODEL", request.modelPath, "The model file")->required();

  CLI::App* report = app.add_subcommand(
      "report", "Print the report area after reporting the given use cases in turn");
  report->add_option("MODEL", request.modelPath, "The model file")->required();
  report->add_option("LABEL", request.labels, "Use-case labels as the list command prints them");
  report->add_flag("--all", request.allUseCases, "Report every listed use case, in list order");
  report->add_flag("--raw", request.raw, "Print the exact text, CR LF before every line");

  try {
    app.parse(argc, argv);
    if (report->parsed()) {
      request.command = cli::Command::Report;
      if (request.allUseCases && !request.labels.empty())
        throw CLI::ValidationError("report", "give either labels or --all, not both");
      if (!request.allUseCases && request.labels.empty())
        throw CLI::ValidationError("report", "give one or more labels, or --all");
    }
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return error.get_exit_code() == 0 ? code : cli::kExitUsage;
  }
  return cli::RunCli(request, std::cout, std::cerr);
}
