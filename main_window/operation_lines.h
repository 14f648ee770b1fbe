// Which lines of the report name an operation, and which: the window hears each operation as the
// engine lists it and remembers the line, counted as the report area shows lines.
#pragma once

#include <string>
#include <unordered_map>

#include "report/report_text.h"

namespace main_window {

class OperationLines {
 public:
  // The operation with that Id was listed on the last line of report. A report that does not
  // extend the one heard before starts the count again.
  void Listed(const report::ReportText& report, const std::string& id);
  // The Id of the operation listed on that line (0 is the first), or nullptr.
  const std::string* At(int line) const;

 private:
  report::ReportText counted_;  // the report as far as its line breaks are counted
  int breaks_ = 0;
  std::unordered_map<int, std::string> ids_;
};

}  // namespace main_window
