// A single-selection list that raises Click exactly once per user action that picks an entry:
// a mouse press on an entry (also on the one already selected) and every move of the selection
// by the keys. A press that also changes the selection raises one Click, not two. A right press
// picks nothing: it is left to the context menu.
#pragma once

#include <QListWidget>

namespace main_window {

class ClickList : public QListWidget {
  Q_OBJECT

 public:
  explicit ClickList(QWidget* parent = nullptr);

  // The row of the selected entry, or -1 when none is selected.
  int ListIndex() const;
  // Removes every entry; afterwards nothing is current, so the first arrow key picks row 0.
  void ClearEntries();

 signals:
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ForgetCurrent();
};

}  // namespace main_window
