/*
 * Has the engine report one use case into a throwaway window while observers gather its structure
 * and call order, then lays that out as SVG. Failures, including standard exceptions, come back as
 * error text with an empty svg.
 */
#include "main_window/use_case_diagram.h"

#include <exception>
#include <utility>

#include "analysis/structured_report.h"
#include "diagram/call_order.h"
#include "diagram/dot_diagram.h"
#include "diagram/svg_layout.h"
#include "report/buffer_report_window.h"

namespace main_window {

UseCaseDrawing DrawUseCase(report::PrintModelReportModule& engine, const std::string& label) {
  try {
    report::BufferReportWindow aside;
    analysis::ReportCollector collector;
    diagram::CallOrderRecorder recorder(collector);
    // The engine must run first, since it fills the collector; the emptiness test then guards the
    // front() call below.
    if (!engine.ReportUseCaseTo(label, aside, &recorder) || collector.Report().useCases.empty())
      return {{}, "no listed use case has the label " + label};
    diagram::SvgResult drawn = diagram::LayOutAsSvg(
        diagram::UseCaseGraph(collector.Report().useCases.front(), recorder.Order()));
    if (!drawn.error.empty()) return {{}, "cannot draw the diagram: " + drawn.error};
    return {std::move(drawn.svg), {}};
  } catch (const std::exception& error) {
    return {{}, error.what()};
  }
}

}  // namespace main_window
