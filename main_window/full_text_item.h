// A list entry whose tooltip is its whole text, for names wider than the list. The tooltip shows
// the text as plain text, whatever markup it seems to hold.
#pragma once

#include <QListWidgetItem>
#include <QString>

namespace main_window {

class FullTextItem : public QListWidgetItem {
 public:
  using QListWidgetItem::QListWidgetItem;

  QVariant data(int role) const override;
};

// text as a tooltip that shows it as it is: escaped, blanks kept, one line.
QString PlainToolTip(const QString& text);

}  // namespace main_window
