/*
 * Runs the engine over one model file, from opening through listing and reporting to closing, and
 * gathers the results in one EngineOutcome. A ReportError while opening or listing ends the run
 * early with the text so far; one from a report is noted and the remaining reports still run.
 */
#include "engine_outcome.h"

#include "model_tool/server/tool_session.h"
#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"
#include "report/report_error.h"

namespace robustness {

EngineOutcome RunEngine(const std::string& path, const std::vector<int>& reportAt) {
  EngineOutcome outcome;
  report::BufferReportWindow window;
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  try {
    engine.OpenModelFile(path, window);
    outcome.warnings = engine.LoadUseCaseList();
  } catch (const report::ReportError& error) {
    outcome.error = error.what();
    outcome.connectedAfterError = engine.IsConnected();
    outcome.text = std::string(window.Text().View());
    return outcome;
  }
  outcome.labels = window.Entries();
  const int size = static_cast<int>(outcome.labels.size());
  for (int at : reportAt) {
    // With five labels, -1 becomes 4, the last one, and -6 becomes -1, which is skipped just as 5
    // is.
    const int index = at < 0 ? size + at : at;
    if (index < 0 || index >= size) continue;
    try {
      engine.ReportUseCase(outcome.labels[static_cast<std::size_t>(index)]);
    } catch (const report::ReportError& error) {
      if (outcome.reportError.empty()) outcome.reportError = error.what();
    }
  }
  engine.CloseModelFile();
  outcome.text = std::string(window.Text().View());
  return outcome;
}

}  // namespace robustness
