#include "main_window/report_area.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

namespace main_window {

namespace {
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
}  // namespace

ReportArea::ReportArea(QWidget* parent) : ReadOnlyText(Qt::ScrollBarAlwaysOn, parent) {}

// A QTextDocument spends about as long on one small insertion as on a thousand lines at once, so
// a report of many lines is shown in one insertion after the handler.
void ReportArea::SetReport(const report::ReportText& text) {
  report_ = text;
  if (showPending_) return;
  showPending_ = true;
  QTimer::singleShot(0, this, &ReportArea::ShowReport);
}

void ReportArea::ShowReport() {
  showPending_ = false;
  if (report_.Size() == shown_.Size() && report_.Extends(shown_)) return;
  if (!report_.Extends(shown_)) {
    setPlainText(ToDocumentLines(FromUtf8(report_.View())));
    shown_ = report_;
    return;
  }
  const QString lines = ToDocumentLines(FromUtf8(report_.View().substr(shown_.Size())));
  const int lastBlock = document()->blockCount() - 1;
  shown_ = report_;
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(lines);
  RevealFrom(lines.startsWith(QLatin1Char('\n')) ? lastBlock + 1 : lastBlock);
}

// Brings the new lines into view, from their first, unless they are all in view already.
// Without wrapping each block is one line, and the vertical scroll bar counts lines.
void ReportArea::RevealFrom(int firstNewBlock) {
  QScrollBar* bar = verticalScrollBar();
  const int last = document()->blockCount() - 1;
  const int lastShown = bar->value() + bar->pageStep() - 1;
  if (firstNewBlock < bar->value() || last > lastShown) bar->setValue(firstNewBlock);
}

}  // namespace main_window
