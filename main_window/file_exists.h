// The existence test of a picked path.
#pragma once

#include <string>

namespace main_window {

// True exactly when path names an existing regular file, or a symbolic link to one; false for a
// directory, anything else, or a path that cannot be examined.
bool FileExists(const std::string& path);

}  // namespace main_window
