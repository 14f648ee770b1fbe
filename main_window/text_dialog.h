// A modal dialog that shows a long text read-only, as plain text, with a Close button: the
// reader's notes, a use case's loose ends, an operation's callers.
#pragma once

#include <QString>

class QWidget;

namespace main_window {

void ShowTextDialog(QWidget* parent, const QString& title, const QString& text);

}  // namespace main_window
