// A ReportWindow without a screen: the report area is a text buffer and the use-case list a
// list of labels kept in a text store. The command line and the benchmarks write through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/report_window.h"
#include "report/text_store.h"

namespace report {

class BufferReportWindow final : public ReportWindow {
 public:
  ReportText GetReportText() const override { return text_; }
  void SetReportText(const ReportText& text) override { text_ = text; }
  void AddUseCaseEntry(std::string_view label) override {
    entries_.push_back(labels_.Keep(label).View());
  }

  const ReportText& Text() const { return text_; }
  // The use-case list's entries in order, as copies.
  std::vector<std::string> Entries() const { return {entries_.begin(), entries_.end()}; }

 private:
  ReportText text_;
  TextStore labels_;
  std::vector<std::string_view> entries_;
};

}  // namespace report
