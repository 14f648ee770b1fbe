// The path box: a read-only text box with a horizontal scroll bar only, holding one text exactly
// as it was stored and raising Change each time the program stores a text, even the same one.
#pragma once

#include <QString>

#include "main_window/read_only_text.h"

namespace main_window {

class TextBox : public ReadOnlyText {
  Q_OBJECT

 public:
  explicit TextBox(QWidget* parent = nullptr);

  QString Text() const { return text_; }
  void SetText(const QString& text);

 signals:
  void Change();

 private:
  QString text_;
};

}  // namespace main_window
