// Checks shared by the directory and file lists before they move to a directory.
#pragma once

#include <QString>

namespace main_window {

// path made absolute and clean ("/" for the root, no trailing separator otherwise). Throws
// std::runtime_error saying why when path is not a directory that can be listed.
QString CheckReadableDirectory(const QString& path);

}  // namespace main_window
