// The drive list: a drop-down list of the machine's drives (mount points). Change is raised when
// the current drive changes after the list was filled, by the mouse or by the keys.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace main_window {

class DriveList : public QComboBox {
  Q_OBJECT

 public:
  // Lists drives in the order given and starts on current (added at the end if missing),
  // without raising Change.
  DriveList(const QStringList& drives, const QString& current, QWidget* parent = nullptr);

  // The current drive's mount point.
  QString Drive() const { return currentText(); }

 signals:
  void Change();
};

}  // namespace main_window
