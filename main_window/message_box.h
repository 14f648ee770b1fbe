// The window's one kind of message: a modal box with the text as plain text, no icon, one OK
// button and the application's name as its title.
#pragma once

#include <QString>

class QWidget;

namespace main_window {

void ShowMessageBox(QWidget* parent, const QString& text);

}  // namespace main_window
