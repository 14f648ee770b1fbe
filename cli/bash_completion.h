// The bash completion script of ucparticipants-cli, made from the command line's own
// description: the commands, each command's options and the values of --format, and file names
// for everything else. It needs nothing but bash.
#pragma once

#include <string>

#include "cli/command_line.h"

namespace cli {

std::string BashCompletion(const CommandLine& commandLine);

}  // namespace cli
