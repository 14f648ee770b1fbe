#include "model_tool/model_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model_access/quote.h"
#include "model_tool/cvm_reader.h"
#include "model_tool/load_error.h"
#include "model_tool/root_sniffer.h"
#include "model_tool/xmi/xmi_reader.h"
#include "model_tool/zip_reader.h"

namespace model_tool {

namespace {

// Closes a file descriptor at the end of its scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string LimitText() { return std::to_string(kMaxModelFileBytes) + " bytes"; }

}  // namespace

std::string ReadModelFileBytes(const std::string& path) {
  // The file is opened first and then examined, so that what is checked is what is read. Opening
  // without blocking keeps a FIFO without a writer from hanging the program.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw LoadError(path, 0, 0, "no such file");
    throw LoadError(path, 0, 0, std::string("cannot be read: ") + std::strerror(error));
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0)
    throw LoadError(path, 0, 0, std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) throw LoadError(path, 0, 0, "not a regular file");
  if (static_cast<std::uint64_t>(status.st_size) > kMaxModelFileBytes)
    throw LoadError(path, 0, 0, "is " + std::to_string(status.st_size) +
                                    " bytes long, more than the limit of " + LimitText());
  // The size is only a hint: a file may grow or shrink while it is read, so it is read to its
  // end, and refused once it passes the limit.
  // Read straight into the text, which is made one read larger than the size so that the end
  // of the file shows as a read of nothing, or as more than the size.
  std::string content(static_cast<std::size_t>(status.st_size) + (1 << 16), '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) content.resize(content.size() * 2);
    const ssize_t got = ::read(file.Get(), content.data() + filled, content.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw LoadError(path, 0, 0, std::string("reading failed: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
    if (filled > kMaxModelFileBytes)
      throw LoadError(path, 0, 0, "grew beyond the limit of " + LimitText() + " while it was read");
  }
  content.resize(filled);
  return content;
}

ModelGraph LoadModelFile(const std::string& path) {
  const std::string text = ReadModelFileBytes(path);
  return LoadModelText(text, path);
}

ModelGraph LoadModelText(std::string_view text, const std::string& fileName) {
  if (LooksZipped(text)) return ReadZippedModel(text, fileName);
  const RootName root = SniffRootElement(text);
  if (root.name == "cvm") return ReadCvm(text, fileName);
  if (root.name.empty())
    throw LoadError(fileName, root.line, root.column, "no root element: this is not a model file");
  return ReadXmi(text, fileName);
}

}  // namespace model_tool
