/*
 * Makes a label clickable by turning a left-button release into Activated.
 */
#include "main_window/status_line.h"

#include <QMouseEvent>

namespace main_window {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setCursor(Qt::PointingHandCursor);
}

void StatusLine::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The widget that was pressed also receives a release outside it, so the position test lets a
  // user cancel by dragging off.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Activated();
}

}  // namespace main_window
