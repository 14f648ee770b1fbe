/*
 * Keeps the text as given beside a displayed copy with unified line breaks.
 */
#include "main_window/text_box.h"

namespace main_window {

TextBox::TextBox(QWidget* parent) : ReadOnlyText(Qt::ScrollBarAlwaysOff, parent) {}

void TextBox::SetText(const QString& text) {
  text_ = text;
  setPlainText(ToDocumentLines(text));
  // Emitted last, so a handler that calls Text() gets the new text.
  emit Change();
}

}  // namespace main_window
