#include "main_window/full_text_item.h"

namespace main_window {

// Made when asked, so that a list of many entries holds no second copy of each text.
QVariant FullTextItem::data(int role) const {
  if (role == Qt::ToolTipRole) return PlainToolTip(text());
  return QListWidgetItem::data(role);
}

// A tooltip is shown as rich text when it looks like markup; escaped inside a paragraph it is
// always rich text, so every character shows as written.
QString PlainToolTip(const QString& text) {
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace main_window
