// The list command's forms: a label a line (escaped for a terminal), labels ended by NUL, and
// JSON; on a model whose use case's name holds a line break.
#include <gtest/gtest.h>

#include <fstream>

#include "cli_test_support.h"

#ifdef UCP_HAVE_QT_JSON
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#endif

namespace {

using cli_test::CliRun;
using cli_test::RunRequest;

// Two use cases, the first named across two lines.
constexpr char kBrokenNameModel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<cvm version="1" name="Lines">
  <element metaclass="Model" id="m" name="Lines">
    <ownedElements>
      <element metaclass="UseCase" id="uc-two" name="Two&#10;Lines"/>
      <element metaclass="UseCase" id="uc-one" name="One Line"/>
    </ownedElements>
  </element>
</cvm>
)";

constexpr char kNullList[] = "Two\nLines (Lines::Two\nLines)\0One Line (Lines::One Line)\0";

struct ListCase {
  const char* name;
  cli::Format format;
  bool nullTerminated;
  bool toTerminal;
  std::string out;
};

class ListForms : public testing::TestWithParam<ListCase> {};

TEST_P(ListForms, PrintEveryLabelInListOrder) {
  const ListCase& c = GetParam();
  cli_test::TempDir directory(std::string("list-") + c.name);
  const std::string model = directory / "lines.cvm";
  std::ofstream(model) << kBrokenNameModel;
  cli::CliRequest request = cli_test::Request(cli::Command::List, model);
  request.format = c.format;
  request.nullTerminated = c.nullTerminated;
  request.toTerminal = c.toTerminal;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.err, "note: 2 use cases, none owns a behaviour; see loose-ends\n");
  EXPECT_EQ(run.out, c.out);
}

const ListCase kListCases[] = {
    // Not a terminal: the labels as they are, so a line break in one splits it.
    {"Text", cli::Format::Text, false, false,
     "Two\nLines (Lines::Two\nLines)\nOne Line (Lines::One Line)\n"},
    {"TextOnATerminal", cli::Format::Text, false, true,
     "Two\\nLines (Lines::Two\\nLines)\nOne Line (Lines::One Line)\n"},
    {"Null", cli::Format::Text, true, false, std::string(kNullList, sizeof kNullList - 1)},
    {"NullOnATerminal", cli::Format::Text, true, true,
     std::string(kNullList, sizeof kNullList - 1)},
    {"Json", cli::Format::Json, false, false,
     R"json({
  "document": "ucparticipants-list",
  "version": 1,
  "model": {
    "name": "Lines"
  },
  "useCases": [
    {
      "label": "Two\nLines (Lines::Two\nLines)",
      "qualifiedName": "Lines::Two\nLines",
      "id": "uc-two"
    },
    {
      "label": "One Line (Lines::One Line)",
      "qualifiedName": "Lines::One Line",
      "id": "uc-one"
    }
  ]
}
)json"},
};

INSTANTIATE_TEST_SUITE_P(Forms, ListForms, testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The labels of a list document, one a line.
std::string LabelsOfJson(const std::string& json) {
  std::string labels;
#ifdef UCP_HAVE_QT_JSON
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())));
  for (const QJsonValue& useCase : document.object()["useCases"].toArray())
    labels += useCase.toObject()["label"].toString().toStdString() + '\n';
#endif
  return labels;
}

// Every form lists the same use cases as the text: the labels ended by NUL, and (where Qt reads
// the JSON back) those of the JSON document, are the lines of the plain list, on every model of
// the examples and the fixtures.
TEST(ListAgreement, JsonAndNullListWhatTheTextLists) {
  for (const std::string& model : cli_test::ModelFiles({UCP_EXAMPLES, UCP_CLI_FIXTURES})) {
    cli::CliRequest request = cli_test::Request(cli::Command::List, model);
    const CliRun text = RunRequest(request);
    request.nullTerminated = true;
    std::string null = RunRequest(request).out;
    std::replace(null.begin(), null.end(), '\0', '\n');
    EXPECT_EQ(null, text.out) << model;
#ifdef UCP_HAVE_QT_JSON
    request.nullTerminated = false;
    request.format = cli::Format::Json;
    EXPECT_EQ(LabelsOfJson(RunRequest(request).out), text.out) << model;
#endif
  }
}

}  // namespace
