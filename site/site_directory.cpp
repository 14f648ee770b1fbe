#include "site/site_directory.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "model_access/quote.h"

namespace site {

namespace fs = std::filesystem;
using model_access::Quote;

namespace {

// Removes the temporary directory unless the site took its place.
struct TemporaryDirectory {
  std::string path;
  ~TemporaryDirectory() {
    if (path.empty()) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// A std::runtime_error, so that a page process that cannot write tells its parent why.
struct WriteFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes content into the file, made if it is missing. A file that is there is written over,
// and cut only where it was longer: ext4 flushes a file cut to nothing as it is closed, and the
// participants' pages, made empty before they are filled, would each wait on the disk. Empty
// content reserves a file: it is made empty if missing, and one that is there is left as it is,
// so that a page may be reserved in one process while another fills it. False with errno set when
// something failed.
bool WriteFile(const fs::path& file, const std::string& content) {
  if (content.empty()) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST;
    return ::close(fd) == 0;
  }
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = true;
  for (std::size_t at = 0; written && at < content.size();) {
    const ssize_t put = ::write(fd, content.data() + at, content.size() - at);
    if (put < 0 && errno == EINTR) continue;
    written = put > 0;
    if (written) at += static_cast<std::size_t>(put);
  }
  struct stat status {};
  if (written && ::fstat(fd, &status) == 0 &&
      static_cast<std::size_t>(status.st_size) > content.size())
    written = ::ftruncate(fd, static_cast<off_t>(content.size())) == 0;
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (!written) errno = saved;
  return written && closed;
}

// The directory as it stands: "" when it may be replaced, else why not.
std::string Refusal(const std::string& directory, bool replace, bool& exists) {
  struct stat status {};
  exists = false;
  if (::lstat(directory.c_str(), &status) != 0) {
    if (errno == ENOENT) return {};
    return "cannot write the site into " + Quote(directory) + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(status.st_mode))
    return "cannot write the site into " + Quote(directory) +
           ": it is not a directory; give a new or empty directory";
  exists = true;
  std::error_code error;
  const bool empty = fs::is_empty(directory, error);
  if (error) return "cannot write the site into " + Quote(directory) + ": " + error.message();
  if (empty || replace || fs::exists(fs::path(directory) / kSiteMarker)) return {};
  return "will not replace " + Quote(directory) +
         ": it holds files and no site written by this program; give a new or empty directory, "
         "or add --replace to replace it and everything in it";
}

}  // namespace

std::string WriteSiteDirectory(const std::string& directory, bool replace,
                               const std::function<void(const SiteSink&)>& build) {
  bool exists = false;
  if (std::string refusal = Refusal(directory, replace, exists); !refusal.empty()) return refusal;
  fs::path target(directory);
  if (target.filename().empty()) target = target.parent_path();  // "out/"
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (parent / ("." + target.filename().string() + ".ucp-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return "cannot write the site into " + Quote(directory) + ": cannot make a directory in " +
           Quote(parent.string()) + ": " + std::strerror(errno);
  TemporaryDirectory temporary{pattern};
  // mkdtemp makes it private; a site is for others to read, as the umask allows.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(pattern.c_str(), 0777 & ~mask);

  try {
    // Tens of thousands of pages go into a few directories: each is made once. Pages may come
    // from several threads.
    std::unordered_set<std::string> made;
    std::mutex making;
    build([&](const std::string& path, const std::string& content) {
      const fs::path file = fs::path(pattern) / path;
      std::error_code error;
      {
        const std::lock_guard<std::mutex> hold(making);
        if (made.insert(file.parent_path().string()).second) {
          fs::create_directories(file.parent_path(), error);
          if (error) made.erase(file.parent_path().string());
        }
      }
      errno = 0;
      if (error || !WriteFile(file, content))
        throw WriteFailure{"cannot write the site into " + Quote(directory) + ": writing " +
                           Quote(path) + " failed" +
                           (errno != 0 ? std::string(": ") + std::strerror(errno) : "")};
    });
  } catch (const WriteFailure& failure) {
    return failure.what();
  }

  if (exists) {
    // The old directory and the new one trade places in one step; the old one is then removed.
    if (::renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
      return "cannot write the site into " + Quote(directory) + ": " + std::strerror(errno);
    return {};  // the temporary directory now holds the old site, removed on the way out
  }
  if (::rename(pattern.c_str(), target.c_str()) != 0)
    return "cannot write the site into " + Quote(directory) + ": " + std::strerror(errno);
  temporary.path.clear();
  return {};
}

}  // namespace site
