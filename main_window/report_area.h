// The report area: a read-only text box with both scroll bars that holds the report as the engine
// gave it. A new text that extends the old one is appended to the display, not rebuilt, so each
// report line costs its own length; after each burst of appends the view shows where it began.
#pragma once

#include "main_window/read_only_text.h"
#include "report/report_text.h"

namespace main_window {

class ReportArea : public ReadOnlyText {
  Q_OBJECT

 public:
  explicit ReportArea(QWidget* parent = nullptr);

  // Exactly the text last set.
  const report::ReportText& Report() const { return report_; }
  void SetReport(const report::ReportText& text);

 private:
  void RevealFirstNewLine();

  report::ReportText report_;
  int firstNewBlock_ = -1;  // the first line added since the view last moved, or -1
};

}  // namespace main_window
