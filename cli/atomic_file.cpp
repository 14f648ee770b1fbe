#include "cli/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/temporary_file.h"
#include "model_access/quote.h"

namespace cli {

namespace {

mode_t ModeForNewFile() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The temporary file's name: ".NAME.ucp-XXXXXX", so that a person sees what it is for, with NAME
// cut short where the whole would pass the longest name a directory takes.
std::string TemporaryName(const std::string& name) {
  constexpr std::size_t kLongestName = 255;
  const std::string suffix = ".ucp-XXXXXX";
  const std::size_t room = kLongestName - 1 - suffix.size();
  std::string kept = name.substr(0, std::min(name.size(), room));
  // A cut through a UTF-8 character leaves its lead bytes out too.
  if (kept.size() < name.size())
    while (!kept.empty() && (static_cast<unsigned char>(name[kept.size()]) & 0xC0) == 0x80)
      kept.pop_back();
  return "." + kept + suffix;
}

std::string Failure(const std::string& path, const char* what, int error) {
  return "cannot write " + model_access::Quote(path) + ": " + what + ": " + std::strerror(error);
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view content) {
  return WriteFileAtomically(path, [content](const std::function<bool(std::string_view)>& write) {
    return write(content);
  });
}

std::string WriteFileAtomically(const std::string& path, const ContentPieces& content) {
  const std::filesystem::path target(path);
  if (target.filename().empty())
    return "cannot write " + model_access::Quote(path) + ": not a file name";
  const std::filesystem::path directory = target.parent_path();
  TemporaryFile temporary((directory / TemporaryName(target.filename().string())).string());
  const int fd = temporary.Descriptor();
  if (fd < 0) return Failure(path, "cannot create a temporary file beside it", errno);
  auto fail = [&](const char* what) {
    const int error = errno;
    ::close(fd);
    temporary.Remove();
    return Failure(path, what, error);
  };

  struct stat existing {};
  const bool replacing = ::stat(path.c_str(), &existing) == 0;
  const mode_t mode = replacing ? (existing.st_mode & 07777) : ModeForNewFile();
  if (::fchmod(fd, mode) != 0) return fail("cannot set the permissions");
  // A replaced file keeps its owner where this process may give it (as root, for another user).
  if (replacing && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
      ::fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
    return fail("cannot keep its owner");
  if (!content([fd](std::string_view piece) { return WriteWhole(fd, piece); }))
    return fail("writing failed");
  if (::fsync(fd) != 0) return fail("writing failed");
  if (::close(fd) != 0) {
    const int error = errno;
    temporary.Remove();
    return Failure(path, "writing failed", error);
  }
  if (const int error = temporary.RenameTo(path); error != 0) {
    temporary.Remove();
    return Failure(path, "cannot replace it", error);
  }
  return {};
}

}  // namespace cli
