// Where --output and convert write: what stands at the path decides how. A regular file or a new
// path is written whole or not at all; a symbolic link is followed and its target written so (the
// link stays); a FIFO, a character device or the process's own output (/dev/stdout, /dev/fd/N)
// is written straight through; a directory or anything else is refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cli {

// Content handed over a piece at a time: calls write with each piece in order; returns false
// when write refused one or a piece could not be had (errno tells why).
using ContentPieces = std::function<bool(const std::function<bool(std::string_view)>& write)>;

// Writes content to path as said above. Returns "" on success, else a message naming path and
// the cause; after a failure a regular file is untouched.
std::string WriteOutputFile(const std::string& path, std::string_view content);
std::string WriteOutputFile(const std::string& path, const ContentPieces& content);

// Writes piece to the descriptor whole; false when writing failed (errno tells why).
bool WriteWhole(int fd, std::string_view piece);

// Whether path (a link followed) is the same file as other (a link followed), by device and inode.
// False when either does not exist.
bool IsSameFile(const std::string& path, const std::string& other);

}  // namespace cli
