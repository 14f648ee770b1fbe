/*
 * Turns the command line's CLI11 description into the text of a bash completion function. Option
 * names are gathered per command and written into a bash case on the command word, so the script
 * follows the commands and options as declared. When bash runs it, the function first finds the
 * command, then sets options and perhaps values, and last chooses what to offer from those
 * variables.
 */
#include "cli/bash_completion.h"

namespace cli {

namespace {

std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

// The names of command's options, and of those that take a value (whose next word is that
// value, not a command or a model).
void OptionWords(const CLI::App& command, std::vector<std::string>& options,
                 std::vector<std::string>& valued) {
  for (const CLI::Option* option : command.get_options()) {
    // Arguments given by position are left out; the script's last branch offers file names for
    // them.
    if (option->get_positional()) continue;
    std::vector<std::string> names;
    // CLI11 keeps names without their dashes, so they are put back here.
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    options.insert(options.end(), names.begin(), names.end());
    // A plain flag expects no items, so its minimum is 0 and the word after it is completed as
    // usual.
    if (option->get_items_expected_min() > 0)
      valued.insert(valued.end(), names.begin(), names.end());
  }
}

// Makes a bash case pattern: "-o" and "--output" give "-o|--output". An empty list would leave a
// bare ")", which bash rejects.
std::string Alternatives(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : "|") + word;
  return joined;
}

}  // namespace

std::string BashCompletion(const CommandLine& commandLine) {
  std::vector<std::string> names;
  for (const CLI::App* command : commandLine.Commands()) names.push_back(command->get_name());
  std::vector<std::string> topOptions;
  std::vector<std::string> topValued;
  OptionWords(commandLine.App(), topOptions, topValued);

  std::string script =
      "# bash completion of ucparticipants-cli: its commands, the options of each command, the\n"
      "# values of --format and file names. Made by 'ucparticipants-cli --bash-completion'.\n"
      "_ucparticipants_cli() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local command='' options='' values='' i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n"
      "      " +
      Alternatives(names) +
      ") command=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  case $command in\n"
      "    '') options='" +
      Joined(topOptions) + "' ;;\n";
  for (const CLI::App* command : commandLine.Commands()) {
    std::vector<std::string> options;
    std::vector<std::string> valued;
    OptionWords(*command, options, valued);
    script += "    " + command->get_name() + ")\n      options='" + Joined(options) + "'\n";
    std::vector<std::string> files;
    for (const std::string& option : valued)
      if (option != "--format") files.push_back(option);
    script += "      case $prev in\n";
    if (!commandLine.FormatsOf(command->get_name()).empty())
      script += "        --format) values='" + Joined(commandLine.FormatsOf(command->get_name())) +
                "' ;;\n";
    // "@files" is a marker that the end of the script tests for, not a word to offer.
    if (!files.empty()) script += "        " + Alternatives(files) + ") values=@files ;;\n";
    script += "      esac ;;\n";
  }
  // The order of these tests matters: a word after a valued option is completed as its value even
  // if it starts with a dash, and command names are offered only until a command is found.
  script +=
      "  esac\n"
      "  COMPREPLY=()\n"
      "  if [[ $values == @files ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "  elif [[ -n $values ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$values\" -- \"$cur\")\n"
      "  elif [[ $cur == -* ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
      "  elif [[ -z $command ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W '" +
      Joined(names) +
      "' -- \"$cur\")\n"
      "  else\n"
      "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "  fi\n"
      "}\n"
      "complete -o filenames -F _ucparticipants_cli ucparticipants-cli\n";
  return script;
}

}  // namespace cli
