// A read-only, multi-line text box that never wraps. Its lines are the document's blocks; what a
// user copies has CR LF between lines, the line break the report is written with.
#pragma once

#include <QPlainTextEdit>

namespace main_window {

class ReadOnlyText : public QPlainTextEdit {
  Q_OBJECT

 public:
  ReadOnlyText(Qt::ScrollBarPolicy vertical, QWidget* parent = nullptr);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
};

// text with every CR LF, and every lone CR or LF, as one line break of a QTextDocument.
QString ToDocumentLines(QString text);

}  // namespace main_window
