#include "model_tool/formats/model_loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model_access/quote.h"
#include "model_tool/formats/cvm/cvm_reader.h"
#include "model_tool/formats/in_parallel.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/root_sniffer.h"
#include "model_tool/formats/xmi/xmi_reader.h"
#include "model_tool/formats/zip/zip_reader.h"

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

std::string LimitText(std::uint64_t limit) { return std::to_string(limit) + " bytes"; }

// Opens the model file at path for reading, after the checks that every model file passes; gives
// the size it has now. The file is opened first and then examined, so that what is checked is
// what is read. Opening without blocking keeps a FIFO without a writer from hanging the program.
std::unique_ptr<FileDescriptor> OpenModelFile(const std::string& path, std::size_t& size,
                                              std::uint64_t limit = kMaxModelFileBytes) {
  auto file = std::make_unique<FileDescriptor>(
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file->Get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw LoadError(path, 0, 0, "no such file");
    throw LoadError(path, 0, 0, std::string("cannot be read: ") + std::strerror(error));
  }
  struct stat status {};
  if (::fstat(file->Get(), &status) != 0)
    throw LoadError(path, 0, 0, std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) throw LoadError(path, 0, 0, "not a regular file");
  if (static_cast<std::uint64_t>(status.st_size) > limit)
    throw LoadError(path, 0, 0,
                    "is " + std::to_string(status.st_size) +
                        " bytes long, more than the limit of " + LimitText(limit));
  size = static_cast<std::size_t>(status.st_size);
  return file;
}

// One read of up to room bytes: how many were read, 0 at the end, -1 with errno on failure.
ssize_t ReadSome(const FileDescriptor& file, char* into, std::size_t room) {
  for (;;) {
    const ssize_t got = ::read(file.Get(), into, room);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

namespace {

// From this size on, a file's bytes are read in parts by threads of their own. Most of the cost
// of reading a large file is the faults of the fresh memory it is read into, which the kernel
// serves to many threads at once.
constexpr std::size_t kReadInPartsFrom = std::size_t{16} << 20;
constexpr std::size_t kReadingThreads = 8;

// Makes content hold size bytes of which those from `from` on are yet to be read, their pages
// faulted in by threads first: a string filled with zeros in one thread would fault them in one
// by one.
void MakeRoom(std::string& content, std::size_t from, std::size_t size) {
  content.reserve(size);
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(content.data() + from);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + (size - from)) / page * page;
  if (first < end) {
    const std::uintptr_t pages = (end - first) / page;
    const std::uintptr_t share = (pages + kReadingThreads - 1) / kReadingThreads;
    // Only a hint: a kernel without it leaves the faults to the zeros.
    InParallel(kReadingThreads, [&](std::size_t part) {
      const std::uintptr_t at = first + std::min(pages, part * share) * page;
      const std::uintptr_t to = first + std::min(pages, (part + 1) * share) * page;
      if (at < to) ::madvise(reinterpret_cast<void*>(at), to - at, MADV_POPULATE_WRITE);
    });
  }
#endif
  content.resize(size);
}

// Reads the file's bytes [from, to) into the same places of into, in parts, each by a thread;
// true when every part came whole. The file's offset is left where it was.
bool ReadInParts(const FileDescriptor& file, char* into, std::size_t from, std::size_t to) {
  const std::size_t share = (to - from + kReadingThreads - 1) / kReadingThreads;
  std::vector<char> whole(kReadingThreads, 0);
  InParallel(kReadingThreads, [&](std::size_t part) {
    std::size_t at = from + std::min(to - from, part * share);
    const std::size_t end = from + std::min(to - from, (part + 1) * share);
    while (at < end) {
      const ssize_t got = ::pread(file.Get(), into + at, end - at, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      at += static_cast<std::size_t>(got);
    }
    whole[part] = 1;
  });
  return std::find(whole.begin(), whole.end(), 0) == whole.end();
}

// Reads file on into content, after what content holds already, until it holds until bytes or
// the file ends. sizeHint is the file's size when it was opened: only a hint, since a file may
// grow or shrink while it is read, so it is read to its end, and refused once it passes the
// limit. The text is read into straight, made one read larger than the size so that the end
// of the file shows as a read of nothing, or as more than the size.
void ReadOn(const FileDescriptor& file, const std::string& path, std::size_t sizeHint,
            std::string& content, std::size_t until = SIZE_MAX,
            std::uint64_t limit = kMaxModelFileBytes) {
  std::size_t filled = content.size();
  const std::size_t room = std::min(until, std::max(filled, sizeHint) + (1 << 16));
  if (sizeHint <= until && sizeHint >= filled + kReadInPartsFrom) {
    // The bytes the file had when opened, in parts; where one comes short, the file is shrinking,
    // and is read on below from where the parts began, in order.
    MakeRoom(content, filled, room);
    if (ReadInParts(file, content.data(), filled, sizeHint) &&
        ::lseek(file.Get(), static_cast<off_t>(sizeHint), SEEK_SET) == static_cast<off_t>(sizeHint))
      filled = sizeHint;
  }
  content.resize(room);
  while (filled < until) {
    if (filled == content.size()) content.resize(std::min(until, content.size() * 2));
    const ssize_t got = ReadSome(file, content.data() + filled, content.size() - filled);
    if (got == 0) break;
    if (got < 0)
      throw LoadError(path, 0, 0, std::string("reading failed: ") + std::strerror(errno));
    filled += static_cast<std::size_t>(got);
    if (filled > limit)
      throw LoadError(path, 0, 0,
                      "grew beyond the limit of " + LimitText(limit) + " while it was read");
  }
  content.resize(filled);
}

// Enough of a file's start to tell a .cvm document by its root element.
constexpr std::size_t kHeadBytes = std::size_t{64} << 10;

}  // namespace

std::string ReadModelFileBytes(const std::string& path, std::uint64_t limit) {
  limit = std::min(limit, kMaxModelFileBytes);
  std::size_t size = 0;
  const std::unique_ptr<FileDescriptor> file = OpenModelFile(path, size, limit);
  std::string content;
  ReadOn(*file, path, size, content, SIZE_MAX, limit);
  return content;
}

namespace {

// The text's format by its content; an XMI text that is owned is handed on, to be freed once
// parsed, or read where it lies when it can be read again.
ModelGraph LoadText(std::string_view text, std::string* owned, const std::string& fileName,
                    const std::function<std::string()>* readAgain = nullptr) {
  if (LooksZipped(text)) return ReadZippedModel(text, fileName);
  const RootName root = SniffRootElement(text);
  if (root.name == "cvm") return ReadCvm(text, fileName);
  if (root.name.empty())
    throw LoadError(fileName, root.line, root.column, "no root element: this is not a model file");
  if (owned && readAgain) return ReadXmi(std::move(*owned), fileName, *readAgain);
  if (owned) return ReadXmi(std::move(*owned), fileName);
  return ReadXmi(text, fileName);
}

}  // namespace

ModelGraph LoadModelFile(const std::string& path) {
  std::size_t size = 0;
  const std::unique_ptr<FileDescriptor> file = OpenModelFile(path, size);
  std::string text;
  ReadOn(*file, path, size, text, kHeadBytes);
  // A root name that runs to the end of the start may go on beyond it ("<cvmx"): only the whole
  // text tells then.
  const bool nameMayGoOn = text.size() == kHeadBytes && text.ends_with("<cvm");
  if (LooksZipped(text) || SniffRootElement(text).name != "cvm" || nameMayGoOn) {
    // Anything but a .cvm file is read whole and told by its content.
    ReadOn(*file, path, size, text);
    const std::function<std::string()> readAgain = [&path] { return ReadModelFileBytes(path); };
    return LoadText(text, &text, path, &readAgain);
  }
  // A .cvm file, the common case for large models, is read as it comes in, its start first, and
  // its text never held whole. One the one-pass reader declines, or that fails to read on, is
  // read again, whole, by the reader that gives the exact message.
  std::size_t served = 0;
  std::uint64_t total = text.size();
  const TextPieces pieces = [&](char* into, std::size_t room) -> std::optional<std::size_t> {
    if (served < text.size()) {
      const std::size_t piece = text.copy(into, room, served);
      served += piece;
      return piece;
    }
    const ssize_t got = ReadSome(*file, into, room);
    if (got < 0) return std::nullopt;
    total += static_cast<std::uint64_t>(got);
    if (total > kMaxModelFileBytes) return std::nullopt;
    return static_cast<std::size_t>(got);
  };
  // A small file needs no more window than itself (and the read that finds its end).
  const std::size_t window = std::min(kDefaultReadWindowBytes, size + 4096);
  return ReadCvm(
      pieces, window, [&path] { return ReadModelFileBytes(path); }, path);
}

ModelGraph LoadModelText(std::string_view text, const std::string& fileName) {
  return LoadText(text, nullptr, fileName);
}

ModelGraph LoadModelText(std::string&& text, const std::string& fileName) {
  return LoadText(text, &text, fileName);
}

}  // namespace model_tool
