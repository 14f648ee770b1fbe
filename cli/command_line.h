// The command line's arguments: what they may be (a CLI11 application with one subcommand per
// command), how they fill a CliRequest, and what a person is told when they are wrong. The help,
// the man page and the completion script are all made from this one description.
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_request.h"

namespace cli {

inline constexpr const char* kProgram = "ucparticipants-cli";

class CommandLine {
 public:
  // version is printed by --version, with revision, the source revision it was built from.
  CommandLine(const std::string& version, const std::string& revision);
  // The application refers to this object's members.
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Reads args (the program's name first) into the request. Returns the exit status when the
  // run ends here, the help, version, man page or a usage error written to out or err; nothing
  // when the request is to be carried out.
  std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out,
                           std::ostream& err);

  const CliRequest& Request() const { return request_; }
  const CLI::App& App() const { return app_; }
  // The commands in the order the help lists them.
  std::vector<const CLI::App*> Commands() const;
  // The formats a command takes with --format (none for those without it).
  const std::vector<std::string>& FormatsOf(const std::string& command) const;

 private:
  CLI::App* AddCommand(const std::string& name, const std::string& description,
                       const std::string& examples, bool output);
  void AddFormatOption(CLI::App* command, std::vector<std::string> names,
                       const std::string& description);
  void AddLinkOption(CLI::App* command);
  void CheckCombinations();
  // What went wrong, as one line for a person (without the program's prefix).
  std::string UsageMessage(const CLI::ParseError& error) const;
  std::string ExtraArgumentMessage(const CLI::App& where, const std::string& argument) const;
  std::string UnknownOptionMessage(const CLI::App& where, const std::string& option) const;

  CLI::App app_;
  CliRequest request_;
  std::string format_ = "text";
  std::map<std::string, std::vector<std::string>> formats_;
};

}  // namespace cli
