// ucparticipants-cli: the participants report of a model's use cases, on the command line.
// Exit status: 0 success; 1 the model or the tool failed, a label or operation is unknown, or
// the output file could not be written; 2 usage error (see cli/usage_text.cpp).
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/bash_completion.h"
#include "cli/cli_request.h"
#include "cli/command_line.h"
#include "cli/man_page.h"
#include "cli/temporary_file.h"

int main(int argc, char** argv) {
  cli::CommandLine commandLine(UCP_VERSION, UCP_REVISION);
  const std::vector<std::string> args(argv, argv + argc);
  // Hidden: the build makes the man page and the completion script from the same description.
  if (args.size() == 2 && args[1] == "--man") {
    std::cout << cli::ManPage(commandLine, UCP_VERSION);
    return cli::kExitOk;
  }
  if (args.size() == 2 && args[1] == "--bash-completion") {
    std::cout << cli::BashCompletion(commandLine);
    return cli::kExitOk;
  }
  if (const std::optional<int> status = commandLine.Parse(args, std::cout, std::cerr))
    return *status;
  cli::CliRequest request = commandLine.Request();
  request.toTerminal = request.outputPath.empty() && ::isatty(STDOUT_FILENO) == 1;
  // A run stopped by a signal while it writes --output or convert's file leaves no temporary.
  cli::RemoveTemporaryFilesOnSignals();
  const int status = cli::RunCliLeavingModel(request, std::cout, std::cerr);
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(status);
}
