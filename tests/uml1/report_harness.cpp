// The engine run of report_harness.h, over the stand-in tool and a recording window.
#include "report_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model_tool/tool_session.h"
#include "report/print_model_report_module.h"
#include "report/report_window.h"

namespace uml1_test {

namespace {

class RecordingWindow final : public report::ReportWindow {
 public:
  report::ReportText GetReportText() const override { return text_; }
  void SetReportText(const report::ReportText& text) override { text_ = text; }
  void AddUseCaseEntry(const std::string& label) override { labels_.push_back(label); }

  std::vector<std::string> labels_;
  report::ReportText text_;
};

std::string WithNewlines(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      result += '\n';
      ++i;
      continue;
    }
    result += text[i];
  }
  return result;
}

}  // namespace

EngineRun RunEngine(const std::string& path) {
  RecordingWindow window;
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  engine.OpenModelFile(path, window);
  EngineRun run;
  run.warnings = engine.LoadUseCaseList();
  for (const std::string& label : window.labels_) engine.ReportUseCase(label);
  engine.CloseModelFile();
  run.labels = window.labels_;
  run.report = WithNewlines(window.text_.View());
  return run;
}

EngineRun RunEngineOnText(const std::string& text, const std::string& fileName) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "uml1_text_models";
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / fileName;
  std::ofstream(path, std::ios::binary) << text;
  EngineRun run = RunEngine(path.string());
  std::filesystem::remove(path);
  return run;
}

std::string SharedModel(const std::string& name) {
  return std::string(UML1_SHARED_MODELS_DIR) + "/" + name;
}
std::string Fixture(const std::string& name) { return std::string(UML1_FIXTURE_DIR) + "/" + name; }

}  // namespace uml1_test
