/*
 * Runs a message box on the stack, so the call returns only once the user has closed it.
 */
#include "main_window/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace main_window {

void ShowMessageBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  // Without this, Qt would guess the format and could render text that looks like markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace main_window
