// A ReportWindow without a screen: the report area is a text buffer and the use-case list a
// vector. The command line and the benchmarks write through it.
#pragma once

#include <string>
#include <vector>

#include "report/report_window.h"

namespace report {

class BufferReportWindow final : public ReportWindow {
 public:
  ReportText GetReportText() const override { return text_; }
  void SetReportText(const ReportText& text) override { text_ = text; }
  void AddUseCaseEntry(std::string_view label) override { entries_.emplace_back(label); }

  const ReportText& Text() const { return text_; }
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  ReportText text_;
  std::vector<std::string> entries_;
};

}  // namespace report
