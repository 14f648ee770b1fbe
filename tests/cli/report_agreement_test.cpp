// The text report and its structured forms say the same thing: on every example, fixture and
// real model, the report lines are made again from the structured report, and from the JSON
// document read back with a JSON parser, and compared with the engine's text byte for byte.
#include <gtest/gtest.h>

#include "cli/report_formats.h"
#include "cli/structured_report.h"
#include "cli_test_support.h"
#include "model_tool/server/tool_session.h"
#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"

#ifdef UCP_HAVE_QT_JSON
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#endif

namespace {

using namespace cli_test;

#ifdef UCP_HAVE_QT_JSON
std::string Utf8(const QJsonValue& value) { return value.toString().toStdString(); }

// The report area's text, from the JSON document alone.
std::string TextFromJson(const std::string& json) {
  QJsonParseError error;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  if (error.error != QJsonParseError::NoError)
    return "not JSON: " + error.errorString().toStdString();
  const QJsonObject root = document.object();
  std::string text = "\r\nOpening Model File: " + Utf8(root["model"].toObject()["name"]);
  for (const QJsonValue& useCase : root["useCases"].toArray()) {
    text += "\r\n\r\nSelected Use Case: " + Utf8(useCase["qualifiedName"]);
    for (const QJsonValue& participant : useCase["participants"].toArray()) {
      text += "\r\n" + Utf8(participant["text"]) + " (" + Utf8(participant["metaclass"]) + ")";
      for (const QJsonValue& operation : participant["operations"].toArray()) {
        text += "\r\n    Operation: " + Utf8(operation["name"]);
        for (const QJsonValue& parameter : operation["parameters"].toArray()) {
          text += parameter["return"].toBool() ? "\r\n        Return: " : "\r\n        Parameter: ";
          text += Utf8(parameter["name"]) + " Type: " + Utf8(parameter["typeName"]);
        }
      }
    }
  }
  return text;
}
#endif

TEST(ReportAgreement, StructuredFormsMakeTheEngineTextAgainOnEveryModel) {
  int compared = 0;
  for (const std::string& path : ModelFiles()) {
    SCOPED_TRACE(path);
    cli::ReportCollector collector;
    report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
    engine.SetObserver(&collector);
    report::BufferReportWindow window;
    try {
      engine.OpenModelFile(path, window);
      engine.LoadUseCaseList();
      for (std::string_view label : engine.UseCaseLabelList()) engine.ReportUseCase(label);
    } catch (const std::exception&) {
      continue;  // models made to fail have their own tests; the report so far is not whole
    }
    const std::string text(window.Text().View());
    EXPECT_EQ(cli::ReportText(collector.Report()), text);
#ifdef UCP_HAVE_QT_JSON
    EXPECT_EQ(TextFromJson(cli::ReportJson(collector.Report())), text);
#endif
    ++compared;
  }
  EXPECT_GE(compared, 5) << "the examples and fixtures were not found";
}

TEST(ReportAgreement, EveryCallOfAListedOperationIsHeardOnce) {
  // The operation 'pay' is called by a message of the collaboration and by a step of the
  // activity, and its participant stands in both behaviours: both calls, each once.
  cli::ReportCollector collector;
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  engine.SetObserver(&collector);
  report::BufferReportWindow window;
  engine.OpenModelFile(kFixtures + "/formats.cvm", window);
  engine.LoadUseCaseList();
  engine.ReportUseCase("Place Order (Shop::Place Order)");
  engine.ReportUseCase("Place Order (Shop::Place Order)");
  const cli::StructuredReport& report = collector.Report();
  ASSERT_EQ(report.useCases.size(), 2u);
  for (const cli::UseCaseEntry& useCase : report.useCases) {
    ASSERT_EQ(useCase.participants.size(), 3u);
    const cli::OperationEntry& pay = useCase.participants[1].operations.at(0);
    ASSERT_EQ(pay.calls.size(), 2u);
    EXPECT_EQ(pay.calls[0].through.id, "msg1");
    EXPECT_EQ(pay.calls[1].through.id, "s1");
    EXPECT_EQ(useCase.participants[2].broughtInBy.through.id, "l-bank");
  }
}

}  // namespace
