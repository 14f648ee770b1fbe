/*
 * Lists the mount points of ready volumes and finds which of them a path lies under.
 */
#include "main_window/drives.h"

#include <QStorageInfo>
#include <algorithm>

namespace main_window {

namespace {
const QString kRoot = QStringLiteral("/");

bool Holds(const QString& drive, const QString& path) {
  if (drive == kRoot) return path.startsWith(kRoot);
  // The added separator keeps "/home2" from counting as inside "/home".
  return path == drive || path.startsWith(drive + kRoot);
}
}  // namespace

QStringList MountedDrives() {
  QStringList drives;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    drives.append(volume.rootPath());
  }
  // Root is taken out and put back after sorting, so it comes first and is present even if no
  // volume reported it.
  drives.removeAll(kRoot);
  drives.removeDuplicates();
  std::sort(drives.begin(), drives.end());
  drives.prepend(kRoot);
  return drives;
}

QString DriveOf(const QString& path, const QStringList& drives) {
  QString best = kRoot;
  for (const QString& drive : drives) {
    if (Holds(drive, path) && drive.size() > best.size()) best = drive;
  }
  return best;
}

}  // namespace main_window
