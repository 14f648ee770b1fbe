/*
 * Takes one model through opening, listing, reporting and closing, comparing the engine's state
 * with the window's text after the steps. A ReportError is an accepted outcome, while a failed
 * check aborts the process. Other exceptions pass through to the caller.
 */
#include "engine_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"
#include "report/report_error.h"

namespace fuzzing {

namespace {

[[noreturn]] void Broken(const char* promise) {
  std::fprintf(stderr, "engine promise broken: %s\n", promise);
  std::abort();
}

std::string TextOf(const report::BufferReportWindow& window) {
  return std::string(window.Text().View());
}

}  // namespace

void ReportEveryUseCase(const model_access::LauncherFactory& launchers, const std::string& path) {
  report::BufferReportWindow window;
  report::PrintModelReportModule engine(launchers);
  try {
    engine.OpenModelFile(path, window);
    engine.LoadUseCaseList();
  } catch (const report::ReportError&) {
    // A model that cannot be opened or listed ends the run normally, provided the engine is
    // disconnected.
    if (engine.IsConnected()) Broken("a failed open or listing leaves the engine not connected");
    return;
  }
  if (!std::ranges::equal(window.Entries(), engine.UseCaseLabelList()))
    Broken("the window lists what the engine lists");
  for (std::string_view label : engine.UseCaseLabelList()) {
    // Copied before the call, since the window's text changes during it. The prefix check below
    // also accepts a report that added nothing.
    const std::string before = TextOf(window);
    try {
      if (!engine.ReportUseCase(label)) Broken("every listed label can be reported");
    } catch (const report::ReportError&) {
      // A report may fail half way (a dangling reference, say); what was written stays.
    }
    if (!TextOf(window).starts_with(before)) Broken("the report only grows");
  }
  engine.CloseModelFile();
  if (engine.IsConnected()) Broken("closing disconnects");
}

}  // namespace fuzzing
