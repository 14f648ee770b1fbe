// The text report of many use cases at once, shared among processes forked from this one (see
// runs_in_processes.h): each reports a run of the labels on its copy of the opened model, and
// the texts are appended in label order.
#pragma once

#include <span>
#include <string_view>

#include "report/print_model_report_module.h"
#include "report/report_window.h"
#include "report/runs_in_processes.h"

namespace report {

// Appends to window the report of each use case of labels in turn, as engine.ReportUseCaseTo
// with no observer would one after another, the same text to the byte. This process reports the
// first run of labels while processes forked from it report the others. A run whose process
// fails in any way is reported again here, so a failing report throws its ReportError here,
// after the text of the use cases before it, exactly as reporting in turn would.
void ReportUseCasesInProcesses(PrintModelReportModule& engine,
                               std::span<const std::string_view> labels, ReportWindow& window,
                               std::size_t processes);

}  // namespace report
