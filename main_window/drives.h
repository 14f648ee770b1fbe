// The machine's "drives": the mount points of its mounted file systems, "/" first.
#pragma once

#include <QString>
#include <QStringList>

namespace main_window {

// The mount points of the mounted, ready file systems that hold files (Qt leaves out /proc,
// /sys and the like): "/" first, then the others sorted by path, each once.
QStringList MountedDrives();

// The drive that holds path: the longest of drives that is path or one of its ancestors; "/"
// when none is. path and drives are absolute and clean.
QString DriveOf(const QString& path, const QStringList& drives);

}  // namespace main_window
