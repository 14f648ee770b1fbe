// The engine run of engine_run.h, over the stand-in tool and a recording window.
#include "engine_run.h"

#include "model_tool/model_loader.h"
#include "model_tool/tool_session.h"
#include "report/print_model_report_module.h"
#include "report/report_window.h"

namespace xmi_test {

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
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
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

std::vector<model_tool::LoadNote> NotesOf(const std::string& path) {
  return model_tool::LoadModelFile(path).Notes();
}

std::string Fixture(const std::string& name) { return std::string(XMI_FIXTURE_DIR) + "/" + name; }
std::string SharedModel(const std::string& name) {
  return std::string(XMI_SHARED_MODELS_DIR) + "/" + name;
}

}  // namespace xmi_test
