// A temporary file that a signal ending the process does not leave behind. While the file exists
// its path is kept where a signal handler can reach it without allocating; the handlers that the
// command line installs remove every such file and then let the signal end the process as it
// would have, so that the exit status still says which signal it was.
#pragma once

#include <string>

namespace cli {

// Installs the handlers for SIGHUP, SIGINT, SIGTERM and SIGXFSZ (a file-size limit reached while
// writing), once per process. A signal whose disposition is not the default is left alone: one
// ignored (as under nohup) stays ignored, one handled by an embedding program stays its own.
void RemoveTemporaryFilesOnSignals();

// A file created from a mkstemp pattern ("...XXXXXX"), with a name no other run can have, and
// removed when a handled signal arrives before it is renamed or removed. The handled signals are
// held back while it is created, renamed and removed, so that no signal falls between the file's
// coming or going and its path being kept or dropped.
class TemporaryFile {
 public:
  // Creates the file; on failure Descriptor() is negative and errno tells why.
  explicit TemporaryFile(const std::string& pattern);
  // Removes the file if it is neither renamed nor removed yet; does not close the descriptor.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }

  // Renames the file to target. Returns 0, or the errno of the failure, after which the file is
  // still there and still removed on a signal.
  int RenameTo(const std::string& target);
  // Removes the file (it stays open where the descriptor is not closed).
  void Remove();

 private:
  int fd_ = -1;
  int slot_ = -1;  // where the path is kept for the handlers; -1 when it is not
  std::string path_;
  bool present_ = false;
};

}  // namespace cli
