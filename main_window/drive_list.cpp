/*
 * Fills a non-editable combo box and connects its change signal last, so neither filling it nor
 * choosing the starting drive raises Change.
 */
#include "main_window/drive_list.h"

namespace main_window {

DriveList::DriveList(const QStringList& drives, const QString& current, QWidget* parent)
    : QComboBox(parent) {
  setEditable(false);
  addItems(drives);
  if (findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) addItem(current);
  setCurrentIndex(findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
  connect(this, &QComboBox::currentIndexChanged, this, &DriveList::Change);
}

}  // namespace main_window
