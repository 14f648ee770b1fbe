#include "main_window/click_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace main_window {

ClickList::ClickList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSortingEnabled(false);
  ForgetCurrent();
}

int ClickList::ListIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.first());
}

void ClickList::ClearEntries() {
  clear();
  ForgetCurrent();
}

// Setting an empty current index stops the view from making row 0 current when it takes the
// focus, so the first Down key selects row 0 instead of row 1.
void ClickList::ForgetCurrent() { setCurrentIndex(QModelIndex()); }

// A right press opens the context menu on the entry under the pointer; it picks nothing.
void ClickList::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  const int before = currentRow();
  QListWidget::mousePressEvent(event);
  const QListWidgetItem* hit = itemAt(event->position().toPoint());
  const bool changed = currentRow() != before && currentRow() >= 0;
  const bool pressedCurrent =
      hit != nullptr && event->button() == Qt::LeftButton && row(hit) == currentRow();
  if (changed || pressedCurrent) emit Click();
}

// Dragging with the button held moves the selection from entry to entry; each move is a pick.
void ClickList::mouseMoveEvent(QMouseEvent* event) {
  const int before = currentRow();
  QListWidget::mouseMoveEvent(event);
  if (currentRow() != before && currentRow() >= 0) emit Click();
}

void ClickList::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  if (currentRow() != before && currentRow() >= 0) emit Click();
}

}  // namespace main_window
