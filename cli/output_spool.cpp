/*
 * Collects output in order, first in memory and then, past the limit, in temporary files, and
 * hands it back in pieces. The order rests on one rule: files_ comes before memory_, so text may
 * wait in memory only while no file of the spool's own is open for appending (fd_ is -1). The
 * first failure is kept in failure_, and whatever is appended after it is dropped.
 */
#include "cli/output_spool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/output_file.h"
#include "cli/temporary_file.h"
#include "model_access/quote.h"

namespace cli {

namespace {

std::string TemporaryDirectory() {
  const char* set = std::getenv("TMPDIR");
  return set != nullptr && *set != '\0' ? set : "/tmp";
}

}  // namespace

OutputSpool::~OutputSpool() {
  for (const File& file : files_) ::close(file.fd);
}

int OutputSpool::MakeFile() {
  TemporaryFile file(TemporaryDirectory() + "/.ucparticipants-output-XXXXXX");
  // Unnamed from the start: nothing is left behind, however the run ends.
  if (file.Descriptor() >= 0) file.Remove();
  // TemporaryFile does not close its descriptor, so it stays open here and the caller must close
  // it.
  return file.Descriptor();
}

void OutputSpool::MoveToFile() {
  fd_ = MakeFile();
  if (fd_ < 0) {
    failure_ = "cannot keep the output in a temporary file in " +
               model_access::Quote(TemporaryDirectory()) + ": " + std::strerror(errno) +
               "; set TMPDIR to a directory with room";
    return;
  }
  files_.push_back({fd_, 0});
}

void OutputSpool::Append(std::string_view text) {
  if (!failure_.empty()) return;
  // With the limit at 33554432 bytes and 33554000 held, 432 more still fit, while 433 send both to
  // the file.
  if (fd_ < 0 && memory_.size() + text.size() <= memoryLimit_) {
    memory_.append(text);
    return;
  }
  WriteToFile(text);
}

void OutputSpool::WriteToFile(std::string_view text) {
  if (fd_ < 0) MoveToFile();
  if (fd_ < 0) return;
  if (!WriteWhole(fd_, memory_) || !WriteWhole(fd_, text)) {
    failure_ = "cannot keep the output in a temporary file: " + std::string(std::strerror(errno)) +
               "; set TMPDIR to a directory with room";
    return;
  }
  // Counted only once both writes are complete, so a part written before a failure is not read
  // back.
  files_.back().size += memory_.size() + text.size();
  memory_.clear();
}

void OutputSpool::AppendFile(int fd) {
  // What is kept in memory comes first: it goes to a file before this one.
  if (failure_.empty() && !memory_.empty()) WriteToFile({});
  struct stat status {};
  if (failure_.empty() && (::fstat(fd, &status) != 0 || status.st_size < 0))
    failure_ = "cannot read back the output kept in a temporary file: " +
               std::string(std::strerror(errno));
  // The spool owns fd from the call on, so it is closed on failure too.
  if (!failure_.empty()) {
    ::close(fd);
    return;
  }
  files_.push_back({fd, static_cast<std::size_t>(status.st_size)});
  // The file taken in is now last, so the spool's own earlier file must not grow any more; later
  // text starts again in memory and, if need be, goes to a new file.
  fd_ = -1;
}

void OutputSpool::AppendOwned(std::string&& text) {
  if (failure_.empty() && fd_ < 0 && memory_.empty() && text.size() <= memoryLimit_) {
    memory_ = std::move(text);
    return;
  }
  Append(std::string_view(text));
}

void OutputSpool::Clear() {
  memory_.clear();
  memory_.shrink_to_fit();
  for (const File& file : files_) ::close(file.fd);
  files_.clear();
  fd_ = -1;
}

bool OutputSpool::ForEachPiece(const std::function<bool(std::string_view)>& write) const {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<char> piece(files_.empty() ? 0 : kPiece);
  for (const File& file : files_) {
    for (std::size_t at = 0; at < file.size;) {
      // Reading at an explicit offset leaves the file position alone, so later appends still go to
      // the end and the pieces can be handed out more than once.
      const ssize_t n = ::pread(file.fd, piece.data(), kPiece, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) {
        errno = EIO;  // the file is shorter than what was written to it
        return false;
      }
      if (!write(std::string_view(piece.data(), static_cast<std::size_t>(n)))) return false;
      at += static_cast<std::size_t>(n);
    }
  }
  return memory_.empty() || write(memory_);
}

}  // namespace cli
