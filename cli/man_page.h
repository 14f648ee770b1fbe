// The man page ucparticipants-cli(1), made from the command line's own description, so that it
// says what the help says.
#pragma once

#include <string>

#include "cli/command_line.h"

namespace cli {

// The page in roff (man(7) macros), for version.
std::string ManPage(const CommandLine& commandLine, const std::string& version);

}  // namespace cli
