#include "main_window/read_only_text.h"

#include <QMimeData>
#include <QTextCursor>

namespace main_window {

ReadOnlyText::ReadOnlyText(Qt::ScrollBarPolicy vertical, QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(vertical);
  setTabChangesFocus(true);
  setUndoRedoEnabled(false);
}

// selectedText keeps the characters as they are (no space for a no-break space) and marks each
// line break with U+2029.
QMimeData* ReadOnlyText::createMimeDataFromSelection() const {
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

QString ToDocumentLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace main_window
