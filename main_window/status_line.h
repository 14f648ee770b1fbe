// The status line: one line of plain text saying what the listing of a model found. A click on
// it raises Activated, as the window's shortcut for it does.
#pragma once

#include <QLabel>

namespace main_window {

class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

 signals:
  void Activated();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace main_window
