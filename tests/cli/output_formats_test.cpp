// The exact output of every format and command on small fixtures, and the escaping that keeps
// model texts from turning into JSON, CSV or Markdown syntax.
#include <gtest/gtest.h>

#include "analysis/json_writer.h"
#include "analysis/report_formats.h"
#include "analysis/unowned_behaviours.h"
#include "cli_test_support.h"

namespace {

using cli::Command;
using cli::Format;
using namespace cli_test;

// One run of a command on a fixture, and the file that holds its output.
struct GoldenCase {
  const char* name;
  Command command;
  const char* fixture;
  Format format;
  const char* operation;  // callers only
  const char* expected;   // file in tests/cli/expected
};

// A new row needs its file in the expected directory, with the exact bytes. Callers rows name the
// operation by qualified name (Shop::Shop::pay) or by Id (op-pay, op-audit).
const GoldenCase kGoldenCases[] = {
    {"ReportText", Command::Report, "formats.cvm", Format::Text, "", "formats.txt"},
    {"ReportMarkdown", Command::Report, "formats.cvm", Format::Markdown, "", "formats.md"},
    {"ReportJson", Command::Report, "formats.cvm", Format::Json, "", "formats.json"},
    {"ReportCsv", Command::Report, "formats.cvm", Format::Csv, "", "formats.csv"},
    {"LooseEndsText", Command::LooseEnds, "loose.cvm", Format::Text, "", "loose-ends.txt"},
    {"LooseEndsJson", Command::LooseEnds, "loose.cvm", Format::Json, "", "loose-ends.json"},
    {"LooseEndsOfBehavioursBesideTheirUseCases", Command::LooseEnds, "beside.cvm", Format::Text, "",
     "beside-loose-ends.txt"},
    {"LooseEndsOfBehavioursBesideTheirUseCasesJson", Command::LooseEnds, "beside.cvm", Format::Json,
     "", "beside-loose-ends.json"},
    {"CallersByQualifiedName", Command::Callers, "formats.cvm", Format::Text, "Shop::Shop::pay",
     "callers.txt"},
    {"CallersOfAnOperationNoParticipantOwns", Command::Callers, "formats.cvm", Format::Text,
     "op-audit", "callers-unowned.txt"},
    {"CallersByIdJson", Command::Callers, "formats.cvm", Format::Json, "op-pay", "callers.json"},
};

class GoldenOutput : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenOutput, IsExactlyTheExpectedFile) {
  const GoldenCase& c = GetParam();
  cli::CliRequest request = Request(c.command, kFixtures + "/" + c.fixture);
  request.format = c.format;
  // The rows carry no labels, so a report has to ask for all use cases; the other commands leave
  // this false.
  request.allUseCases = c.command == Command::Report;
  // Set without looking at the command, since the rows of the other commands hold an empty string.
  request.operation = c.operation;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  // Compared byte for byte: a changed blank or a missing last line break fails the row.
  EXPECT_EQ(run.out, ReadFile(kExpected + "/" + c.expected));
  // The same model gives the same bytes.
  EXPECT_EQ(RunRequest(request).out, run.out);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenOutput, testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --link-by-name reads a behaviour beside its use case as the use case's own; without it the same
// model reports headings alone (the first case).
struct LinkCase {
  const char* name;
  Command command;
  Format format;
  bool linkByName;
  const char* operation;  // callers only
  const char* expected;   // file in tests/cli/expected
};

// Every row reads linked.cvm. The first two differ only in linkByName, so the difference between
// linked-off.txt and linked.txt comes from the option alone.
const LinkCase kLinkCases[] = {
    {"WithoutTheOptionTheReportsAreHeadingsAlone", Command::Report, Format::Text, false, "",
     "linked-off.txt"},
    {"ReportText", Command::Report, Format::Text, true, "", "linked.txt"},
    {"ReportJsonMarksTheLink", Command::Report, Format::Json, true, "", "linked.json"},
    {"LooseEndsSayWhatWasLinked", Command::LooseEnds, Format::Text, true, "",
     "linked-loose-ends.txt"},
    {"CallersFollowTheLink", Command::Callers, Format::Text, true, "op-charge",
     "linked-callers.txt"},
};

class LinkByName : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkByName, GivesExactlyTheExpectedFile) {
  const LinkCase& c = GetParam();
  // The fixture is fixed here, which is why LinkCase has no field for it.
  cli::CliRequest request = Request(c.command, kFixtures + "/linked.cvm");
  request.format = c.format;
  request.allUseCases = c.command == Command::Report;
  request.linkByName = c.linkByName;
  request.operation = c.operation;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, ReadFile(kExpected + "/" + c.expected));
}

INSTANTIATE_TEST_SUITE_P(Fixture, LinkByName, testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One text and what each of the three formats makes of it. The expected values are whole fields,
// with the enclosing quotes where the format adds them.
struct EscapeCase {
  const char* name;
  std::string text;
  // In quotes in every row, even when empty. Control characters below 0x20 are escaped, while 0x7F
  // stays as it is. Each byte that is not part of valid UTF-8 becomes its own U+FFFD: the cut
  // sequence E2 82 gives two, the encoded surrogate ED A0 80 three.
  std::string json;
  // Quoted only where needed, as for a comma, a quote or a line break, with inner quotes doubled.
  // A leading = or - also gets an apostrophe inside the quotes, so that a spreadsheet shows text
  // instead of computing a formula: -1 @home becomes "'-1 @home". Invalid UTF-8 passes through
  // unchanged.
  std::string csv;
  // Markup characters get a backslash. Line breaks and control characters are spelled out, so byte
  // 0x01 becomes the four characters \x01 and the text stays on one line. Invalid UTF-8 passes
  // through unchanged.
  std::string markdown;
};

// Some literals are split after a hex escape because b is itself a hex digit: written in one
// piece, \xffb would be read as a single escape.
const EscapeCase kEscapeCases[] = {
    {"Plain", "Withdraw Cash", "\"Withdraw Cash\"", "Withdraw Cash", "Withdraw Cash"},
    {"Empty", "", "\"\"", "", ""},
    {"QuotesAndBackslash", "say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\"",
     "\"say \"\"hi\"\" \\ now\"", "say \"hi\" \\\\ now"},
    {"CommaInCsv", "Pay, Inc.", "\"Pay, Inc.\"", "\"Pay, Inc.\"", "Pay, Inc."},
    {"LineBreaks", "a\nb\r\tc", "\"a\\nb\\r\\tc\"", "\"a\nb\r\tc\"", "a\\nb\\r\\tc"},
    {"ControlCharacters", std::string("x\x01y\x7f", 4), "\"x\\u0001y\x7f\"",
     std::string("x\x01y\x7f", 4), "x\\x01y\\x7F"},
    {"MarkdownMarkup", "*a* _b_ `c` [d](e) <f> #g |h| ~i~ &amp; !j",
     "\"*a* _b_ `c` [d](e) <f> #g |h| ~i~ &amp; !j\"", "*a* _b_ `c` [d](e) <f> #g |h| ~i~ &amp; !j",
     "\\*a\\* \\_b\\_ \\`c\\` \\[d\\](e) \\<f\\> \\#g \\|h\\| \\~i\\~ \\&amp; \\!j"},
    {"Utf8Kept", "Café € 😀", "\"Café € 😀\"", "Café € 😀", "Café € 😀"},
    {"FormulaInCsvIsText", "=HYPERLINK(\"x\")", "\"=HYPERLINK(\\\"x\\\")\"",
     "\"'=HYPERLINK(\"\"x\"\")\"", "=HYPERLINK(\"x\")"},
    {"SignOrAtFirstInCsvIsText", "-1 @home", "\"-1 @home\"", "\"'-1 @home\"", "-1 @home"},
    {"InvalidUtf8Replaced",
     "a\xff"
     "b\xe2\x82",
     "\"a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD\xEF\xBF\xBD\"",
     "a\xff"
     "b\xe2\x82",
     "a\xff"
     "b\xe2\x82"},
    {"EncodedSurrogateReplaced", "\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
     "\xed\xa0\x80", "\xed\xa0\x80"},
};

class Escaping : public testing::TestWithParam<EscapeCase> {};

// Calls the escaping functions directly, without a model, so that broken byte sequences reach them
// exactly as written in the table.
TEST_P(Escaping, KeepsModelTextsAsData) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(analysis::JsonString(c.text), c.json);
  EXPECT_EQ(analysis::CsvField(c.text), c.csv);
  EXPECT_EQ(analysis::MarkdownText(c.text), c.markdown);
}

INSTANTIATE_TEST_SUITE_P(Texts, Escaping, testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonWriter, IndentsNestedContainersAndWritesEmptyOnesOnOneLine) {
  analysis::JsonWriter json;
  json.BeginObject();
  // Member writes a key and its string in one call; a container needs Key first and then its Begin
  // call.
  json.Member("a", "x");
  json.Key("empty");
  json.BeginArray();
  json.EndArray();
  json.Key("list");
  json.BeginArray();
  // Values in an array take no key. The test writes no commas or line breaks itself: the writer
  // places them between the values.
  json.Number(-3);
  json.Bool(true);
  json.BeginObject();
  json.EndObject();
  json.EndArray();
  json.EndObject();
  // The text ends with a line break after the last brace, so it can be written out as a whole
  // file.
  EXPECT_EQ(
      json.Take(),
      "{\n  \"a\": \"x\",\n  \"empty\": [],\n  \"list\": [\n    -3,\n    true,\n    {}\n  ]\n}\n");
}

// Spellings of one name meet in one key: both "Pay a Trip" and "payATrip" give payatrip. Digits
// stay, so "Step 2: pay" gives step2pay. Only ASCII letters are folded, so a capital and a small
// accented letter still differ. A name of blanks and punctuation alone has an empty key.
TEST(NameKey, LeavesOutBlanksPunctuationAndLetterCaseButKeepsOtherCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"Pay a Trip", "payatrip"},
      {"payATrip", "payatrip"},
      {"book_room", "bookroom"},
      {"BOOK-ROOM", "bookroom"},
      {"Step 2: pay", "step2pay"},
      {"Ins\xc3\xa9rer un film", "ins\xc3\xa9rerunfilm"},
      {"\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9"},  // letters beyond ASCII keep their case
      {" -- ", ""},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(analysis::NameKey(name), key) << name;
}

}  // namespace
