// The diagram of one use case as the window shows it: the same report the engine writes, taken
// aside to a buffer (the report area stays as it is), drawn by the diagram library.
#pragma once

#include <string>

#include "report/print_model_report_module.h"

namespace main_window {

struct UseCaseDrawing {
  std::string svg;    // the SVG document; empty when it could not be drawn
  std::string error;  // why not, for the user
};

UseCaseDrawing DrawUseCase(report::PrintModelReportModule& engine, const std::string& label);

}  // namespace main_window
