#include "main_window/report_area.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace main_window {

ReportArea::ReportArea(QWidget* parent) : ReadOnlyText(Qt::ScrollBarAlwaysOn, parent) {}

void ReportArea::SetReport(const report::ReportText& text) {
  const bool extends = text.Extends(report_);
  const std::string_view added = extends ? text.View().substr(report_.Size()) : text.View();
  report_ = text;
  const QString lines = ToDocumentLines(QString::fromUtf8(added.data(), qsizetype(added.size())));

  if (!extends) {
    setPlainText(lines);
    return;
  }
  if (firstNewBlock_ < 0) {
    const int lastBlock = document()->blockCount() - 1;
    firstNewBlock_ = lines.startsWith(QLatin1Char('\n')) ? lastBlock + 1 : lastBlock;
    // Runs once the handler that writes the report has returned to the event loop.
    QTimer::singleShot(0, this, &ReportArea::RevealFirstNewLine);
  }
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(lines);
}

// Brings the new lines into view, from their first, unless they are all in view already.
// Without wrapping each block is one line, and the vertical scroll bar counts lines.
void ReportArea::RevealFirstNewLine() {
  const int first = firstNewBlock_;
  firstNewBlock_ = -1;
  if (first < 0) return;
  QScrollBar* bar = verticalScrollBar();
  const int last = document()->blockCount() - 1;
  const int lastShown = bar->value() + bar->pageStep() - 1;
  if (first < bar->value() || last > lastShown) bar->setValue(first);
}

}  // namespace main_window
