// Where --output and convert write: what stands at the path decides how. A regular file or a new
// path is written whole or not at all; a symbolic link is followed and its target written so (the
// link stays); a FIFO, a character device or the process's own output (/dev/stdout, /dev/fd/N)
// is written straight through; a directory or anything else is refused.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Writes content to path as said above. Returns "" on success, else a message naming path and
// the cause; after a failure a regular file is untouched.
std::string WriteOutputFile(const std::string& path, std::string_view content);

// Whether path (a link followed) is the same file as other (a link followed), by device and inode.
// False when either does not exist.
bool IsSameFile(const std::string& path, const std::string& other);

}  // namespace cli
