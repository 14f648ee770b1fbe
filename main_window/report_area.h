// The report area: a read-only text box with both scroll bars that holds the report as the engine
// gave it. The display catches up once the handler that writes the report has returned to the
// event loop: what the report gained since is appended in one piece, not line by line and not
// rebuilt, and the view then shows where the new lines begin.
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
  // Brings the display up to the report now instead of at the next turn of the event loop.
  void ShowReport();

 private:
  void RevealFrom(int firstNewBlock);

  report::ReportText report_;
  report::ReportText shown_;  // the text the display holds
  bool showPending_ = false;
};

}  // namespace main_window
