// What the report engine needs of the window it writes to: the report area's text, read and
// replaced whole, and the use-case list, appended to. The main window and the command line's
// text buffer implement it; tests use a recording one.
#pragma once

#include <string>
#include <string_view>

#include "report/report_text.h"

namespace report {

class ReportWindow {
 public:
  virtual ~ReportWindow() = default;
  // The whole text of the report area (Text2).
  virtual ReportText GetReportText() const = 0;
  // Replaces the whole text of the report area. The engine only ever passes a text that extends
  // the one it read, so a window may append the difference instead of rebuilding its display.
  virtual void SetReportText(const ReportText& text) = 0;
  // Adds one entry at the end of the use-case list (UCList).
  virtual void AddUseCaseEntry(std::string_view label) = 0;
};

}  // namespace report
