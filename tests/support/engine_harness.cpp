/*
 * Runs one session against an in-memory window and copies labels, warnings and text into the
 * result, which therefore holds nothing that refers to the window.
 */
#include "engine_harness.h"

#include "model_tool/server/tool_session.h"
#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"

namespace engine_harness {

EngineRun RunEngine(const std::string& path) {
  report::BufferReportWindow window;
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  engine.OpenModelFile(path, window);
  EngineRun run;
  run.warnings = engine.LoadUseCaseList();
  for (const std::string& label : window.Entries()) engine.ReportUseCase(label);
  engine.CloseModelFile();
  run.labels = window.Entries();
  const std::string_view text = window.Text().View();
  run.report.reserve(text.size());
  // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    run.report += text[i];
  }
  return run;
}

}  // namespace engine_harness
