// Telling what stands at an output path, and writing to it accordingly.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/atomic_file.h"
#include "model_access/quote.h"

namespace cli {

bool WriteWhole(int fd, std::string_view piece) {
  while (!piece.empty()) {
    const ssize_t n = ::write(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    piece.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

// The most links followed, as the kernel allows.
constexpr int kMaxLinks = 40;

std::string Refusal(const std::string& path, const std::string& why) {
  return "cannot write " + model_access::Quote(path) + ": " + why;
}

// The process's own descriptors: writing there means writing to what they are open on.
bool IsDescriptorPath(const std::string& path) {
  return path.starts_with("/proc/self/fd/") || path.starts_with("/dev/fd/") ||
         path == "/dev/stdout" || path == "/dev/stderr";
}

// Writes content through an already existing FIFO, character device or descriptor path.
std::string WriteThrough(const std::string& path, const ContentPieces& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refusal(path, std::string("cannot open it: ") + std::strerror(errno));
  if (!content([fd](std::string_view piece) { return WriteWhole(fd, piece); })) {
    const int error = errno;
    ::close(fd);
    return Refusal(path, std::string("writing failed: ") + std::strerror(error));
  }
  if (::close(fd) != 0)
    return Refusal(path, std::string("writing failed: ") + std::strerror(errno));
  return {};
}

// The path a chain of symbolic links ends at (the path itself when it is none), or "" when the
// chain is too long or unreadable. Stops at a descriptor path, whose links name no real file.
std::string EndOfLinks(const std::string& path) {
  std::filesystem::path current(path);
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    if (IsDescriptorPath(current.string())) return current.string();
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current.string();
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size() - 1);
    if (length < 0) return {};
    const std::filesystem::path next(std::string(target.data(), static_cast<std::size_t>(length)));
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return {};
}

}  // namespace

std::string WriteOutputFile(const std::string& path, std::string_view content) {
  return WriteOutputFile(path, [content](const std::function<bool(std::string_view)>& write) {
    return write(content);
  });
}

std::string WriteOutputFile(const std::string& path, const ContentPieces& content) {
  const std::string target = EndOfLinks(path);
  if (target.empty()) return Refusal(path, "its symbolic links do not lead to a file");
  if (IsDescriptorPath(target)) return WriteThrough(path, content);
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) return WriteFileAtomically(target, content);
    return Refusal(path, std::strerror(errno));
  }
  if (S_ISREG(status.st_mode)) return WriteFileAtomically(target, content);
  if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return WriteThrough(target, content);
  if (S_ISDIR(status.st_mode)) return Refusal(path, "it is a directory");
  return Refusal(path, "it is neither a regular file, a FIFO nor a character device");
}

bool IsSameFile(const std::string& path, const std::string& other) {
  struct stat a {};
  struct stat b {};
  if (::stat(path.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace cli
