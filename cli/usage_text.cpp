/*
 * Holds the fixed texts about the program and lays out the closing part of its help. The tables
 * are built on first use and returned by reference, so callers share them without a copy.
 * HelpFooter joins the examples it is given with the exit statuses, passing each description
 * through Indented, which in turn relies on Wrap for the line breaks.
 */
#include "cli/usage_text.h"

#include <map>

namespace cli {

const char* const kProgramDescription =
    "Lists the use cases of a UML model (.cvm, XMI or a zipped project) and reports the elements "
    "that take part in their behaviours, with the operations those behaviours call.";

const std::vector<Example>& ProgramExamples() {
  static const std::vector<Example> examples = {
      {"ucparticipants-cli list examples/atm.cvm", "Print the use cases' labels, one a line."},
      {"ucparticipants-cli report examples/atm.cvm 'Withdraw Cash'",
       "Report one use case, named by its label, qualified name, plain name or Id."},
      {"ucparticipants-cli callers examples/atm.cvm dispense",
       "List the use cases whose behaviours call an operation."},
  };
  return examples;
}

const std::vector<Example>& CommandExamples(const std::string& command) {
  static const std::map<std::string, std::vector<Example>> examples = {
      {"list",
       {{"ucparticipants-cli list examples/atm.cvm", "One label a line."},
        {"ucparticipants-cli list --format json examples/atm.cvm",
         "The labels with their qualified names and Ids."},
        {"ucparticipants-cli list --null m.cvm |\nxargs -0 ucparticipants-cli report m.cvm",
         "Report each use case of m.cvm in turn, whatever its label holds."}}},
      {"report",
       {{"ucparticipants-cli report examples/atm.cvm 'Withdraw Cash'",
         "A use case by its plain name (when no other has it)."},
        {"ucparticipants-cli report examples/atm.cvm uc-refill", "A use case by its Id."},
        {"ucparticipants-cli report --all --format markdown --output r.md m.cvm",
         "Every use case of m.cvm, as Markdown, into r.md."},
        {"ucparticipants-cli report --format svg --output w.svg m.cvm 'Withdraw Cash'",
         "A diagram of one use case of m.cvm, laid out by Graphviz, into w.svg."}}},
      {"loose-ends",
       {{"ucparticipants-cli loose-ends examples/atm.cvm",
         "What the report passes over, for every use case."},
        {"ucparticipants-cli loose-ends --format json examples/atm.cvm 'Check Balance'",
         "The same for one use case, as JSON."}}},
      {"callers",
       {{"ucparticipants-cli callers examples/atm.cvm dispense",
         "By the operation's plain name (when no other has it)."},
        {"ucparticipants-cli callers --format json examples/atm.cvm op-dispense",
         "By its Id, as JSON."}}},
      {"html",
       {{"ucparticipants-cli html examples/atm.cvm --output atm-site",
         "A site of every use case in atm-site/; open atm-site/index.html."}}},
      {"convert",
       {{"ucparticipants-cli convert model.xmi model.cvm", "Write an XMI model as a .cvm file."}}},
  };
  // An unknown command gets this shared empty list; being static, it outlives the call, as the
  // returned reference needs.
  static const std::vector<Example> none;
  const auto found = examples.find(command);
  return found == examples.end() ? none : found->second;
}

const std::vector<std::pair<int, std::string>>& ExitStatuses() {
  static const std::vector<std::pair<int, std::string>> statuses = {
      {0, "success"},
      {1,
       "the model or the tool failed, a label or operation is unknown, or the output could not "
       "be written"},
      {2, "usage error: an unknown command or option, an argument missing or too many"},
  };
  return statuses;
}

// Fills each line with as many words as fit: "ab cd efg" at width 5 gives "ab cd" (2 + 1 + 2 = 5),
// then "efg", since 5 + 1 + 3 is over 5. Only blanks separate words; an LF already in text is
// counted as part of a word and does not restart the line length.
std::string Wrap(const std::string& text, std::size_t width) {
  std::string wrapped;
  std::size_t lineLength = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blank = text.find(' ', at);
    const std::size_t end = blank == std::string::npos ? text.size() : blank;
    const std::string word = text.substr(at, end - at);
    // Past the last word this is text.size() + 1, which ends the loop.
    at = end + 1;
    // Leading, doubled and trailing blanks give empty words; skipping them leaves one blank
    // between words and none at a line's end.
    if (word.empty()) continue;
    // The test for a line already begun puts an overlong word on a fresh line without an empty
    // line before it.
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      wrapped += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      wrapped += ' ';
      ++lineLength;
    }
    wrapped += word;
    lineLength += word.size();
  }
  return wrapped;
}

namespace {

// text wrapped and every line indented by indent blanks.
std::string Indented(const std::string& text, std::size_t indent) {
  const std::string margin(indent, ' ');
  std::string lines = margin;
  // The margin counts toward the width: an indent of 6 leaves 74 bytes for text. The subtraction
  // is unsigned, so indent must stay below kHelpWidth.
  for (const char c : Wrap(text, kHelpWidth - indent)) {
    lines += c;
    if (c == '\n') lines += margin;
  }
  return lines + '\n';
}

}  // namespace

std::string HelpFooter(const std::vector<Example>& examples) {
  std::string footer = "Examples:\n";
  for (const auto& [command, what] : examples) {
    // A command of two lines goes on as a shell line does, indented.
    std::string lines = "  ";
    // An example's second line starts at four blanks, two deeper than its first.
    for (const char c : command) lines += c == '\n' ? std::string("\n    ") : std::string(1, c);
    footer += lines + "\n" + Indented(what, 6);
  }
  footer += "\nExit status:\n";
  for (const auto& [status, meaning] : ExitStatuses()) {
    // The status takes the place of the first three blanks of the margin: two blanks and one
    // digit, then the two blanks that remain, as in "  0  success". Later lines of the meaning
    // keep all five, so the text lines up as long as a status has one digit.
    const std::string text = Indented(meaning, 5);
    footer += "  " + std::to_string(status) + text.substr(3);
  }
  return footer;
}

}  // namespace cli
