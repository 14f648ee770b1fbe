// The text report and its structured forms say the same thing: on every example, fixture and
// real model, the report lines are made again from the structured report, and from the JSON
// document read back with a JSON parser, and compared with the engine's text byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysis/report_formats.h"
#include "analysis/structured_report.h"
#include "cli_test_support.h"
#include "model_tool/stand_in_tool.h"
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

class ReportAgreementOnModels : public ::testing::TestWithParam<ModelSet> {};

// The use cases of the model at path, reported by an engine that collector hears: the engine's
// report text, or nothing when the model fails to open or report.
std::optional<std::string> ReportAll(const std::string& path,
                                     analysis::ReportCollector& collector) {
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  engine.SetObserver(&collector);
  report::BufferReportWindow window;
  try {
    engine.OpenModelFile(path, window);
    engine.LoadUseCaseList();
    for (std::string_view label : engine.UseCaseLabelList()) engine.ReportUseCase(label);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return std::string(window.Text().View());
}

TEST_P(ReportAgreementOnModels, StructuredFormsMakeTheEngineTextAgainOnEveryModel) {
  if (GetParam().real) UCP_SKIP_UNLESS_REAL_MODELS();
  int compared = 0;
  for (const std::string& path : ModelFiles(GetParam().directories)) {
    SCOPED_TRACE(path);
    analysis::ReportCollector collector;
    const std::optional<std::string> reported = ReportAll(path, collector);
    // Models made to fail have their own tests; the report so far is not whole.
    if (!reported) continue;
    const std::string& text = *reported;
    EXPECT_EQ(analysis::ReportText(collector.Report()), text);
#ifdef UCP_HAVE_QT_JSON
    EXPECT_EQ(TextFromJson(analysis::ReportJson(collector.Report())), text);
#endif
    ++compared;
  }
  EXPECT_GE(compared, GetParam().least) << "too few of the " << GetParam().name << " models opened";
}

TEST_P(ReportAgreementOnModels, FormsWrittenAUseCaseAtATimeAreTheWholeDocumentsOnEveryModel) {
  if (GetParam().real) UCP_SKIP_UNLESS_REAL_MODELS();
  for (const std::string& path : ModelFiles(GetParam().directories)) {
    SCOPED_TRACE(path);
    analysis::ReportCollector whole;
    if (!ReportAll(path, whole)) continue;
    const std::unique_ptr<analysis::ReportRenderer> renderers[] = {
        analysis::JsonRenderer(), analysis::MarkdownRenderer(), analysis::CsvRenderer()};
    std::string pieces[3];
    analysis::ReportCollector streamed;
    std::size_t held = 0;
    streamed.SetUseCaseSink([&](analysis::UseCaseEntry& useCase) {
      if (held == 0)
        for (int f = 0; f < 3; ++f) pieces[f] += renderers[f]->Begin(streamed.Report().modelName);
      held = std::max(held, streamed.Report().useCases.size());
      for (int f = 0; f < 3; ++f) pieces[f] += renderers[f]->UseCase(useCase);
    });
    ASSERT_TRUE(ReportAll(path, streamed).has_value());
    if (held == 0)
      for (int f = 0; f < 3; ++f) pieces[f] += renderers[f]->Begin(streamed.Report().modelName);
    for (int f = 0; f < 3; ++f) pieces[f] += renderers[f]->End();
    EXPECT_LE(held, 1u) << "one use case at a time";
    EXPECT_TRUE(streamed.Report().useCases.empty());
    EXPECT_EQ(pieces[0], analysis::ReportJson(whole.Report()));
    EXPECT_EQ(pieces[1], analysis::ReportMarkdown(whole.Report()));
    EXPECT_EQ(pieces[2], analysis::ReportCsv(whole.Report()));
  }
}

TEST_P(ReportAgreementOnModels, RunsRenderedApartMakeTheWholeDocumentsOnEveryModel) {
  if (GetParam().real) UCP_SKIP_UNLESS_REAL_MODELS();
  using Make = std::unique_ptr<analysis::ReportRenderer> (*)();
  const Make makers[] = {analysis::JsonRenderer, analysis::MarkdownRenderer, analysis::CsvRenderer};
  for (const std::string& path : ModelFiles(GetParam().directories)) {
    SCOPED_TRACE(path);
    analysis::ReportCollector whole;
    if (!ReportAll(path, whole)) continue;
    const analysis::StructuredReport& report = whole.Report();
    const std::string expected[] = {analysis::ReportJson(report), analysis::ReportMarkdown(report),
                                    analysis::ReportCsv(report)};
    // The use cases split where processes would split them: the first run, then the others,
    // each rendered by a renderer of its own resumed where the run begins.
    for (const std::size_t runs : {2, 3}) {
      if (report.useCases.size() < runs) continue;
      for (int f = 0; f < 3; ++f) {
        const std::unique_ptr<analysis::ReportRenderer> first = makers[f]();
        std::string document = first->Begin(report.modelName);
        for (std::size_t r = 0; r < runs; ++r) {
          const std::size_t begin = report.useCases.size() * r / runs;
          const std::size_t end = report.useCases.size() * (r + 1) / runs;
          std::unique_ptr<analysis::ReportRenderer> resumed;
          if (r > 0) {
            resumed = makers[f]();
            resumed->ResumeAfter(report.modelName, begin);
          }
          analysis::ReportRenderer& renderer = r == 0 ? *first : *resumed;
          for (std::size_t u = begin; u < end; ++u)
            document += renderer.UseCase(report.useCases[u]);
        }
        document += first->End();
        EXPECT_EQ(document, expected[f]) << "form " << f << ", " << runs << " runs";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ModelSets, ReportAgreementOnModels, ::testing::ValuesIn(ModelSets()),
                         ModelSetName);

TEST(ReportAgreement, EveryCallOfAListedOperationIsHeardOnce) {
  // The operation 'pay' is called by a message of the collaboration and by a step of the
  // activity, and its participant stands in both behaviours: both calls, each once.
  analysis::ReportCollector collector;
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  engine.SetObserver(&collector);
  report::BufferReportWindow window;
  engine.OpenModelFile(kFixtures + "/formats.cvm", window);
  engine.LoadUseCaseList();
  engine.ReportUseCase("Place Order (Shop::Place Order)");
  engine.ReportUseCase("Place Order (Shop::Place Order)");
  const analysis::StructuredReport& report = collector.Report();
  ASSERT_EQ(report.useCases.size(), 2u);
  for (const analysis::UseCaseEntry& useCase : report.useCases) {
    ASSERT_EQ(useCase.participants.size(), 3u);
    const analysis::OperationEntry& pay = useCase.participants[1].operations.at(0);
    ASSERT_EQ(pay.calls.size(), 2u);
    EXPECT_EQ(pay.calls[0].through.id, "msg1");
    EXPECT_EQ(pay.calls[1].through.id, "s1");
    EXPECT_EQ(useCase.participants[2].broughtInBy.through.id, "l-bank");
  }
}

}  // namespace
