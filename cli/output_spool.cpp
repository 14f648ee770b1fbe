#include "cli/output_spool.h"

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
  if (fd_ >= 0) ::close(fd_);
}

void OutputSpool::MoveToFile() {
  const std::string directory = TemporaryDirectory();
  TemporaryFile file(directory + "/.ucparticipants-output-XXXXXX");
  if (file.Descriptor() < 0) {
    failure_ = "cannot keep the output in a temporary file in " + model_access::Quote(directory) +
               ": " + std::strerror(errno) + "; set TMPDIR to a directory with room";
    return;
  }
  // Unnamed from the start: nothing is left behind, however the run ends.
  file.Remove();
  fd_ = file.Descriptor();
}

void OutputSpool::Append(std::string_view text) {
  if (!failure_.empty()) return;
  if (fd_ < 0 && memory_.size() + text.size() <= memoryLimit_) {
    memory_.append(text);
    return;
  }
  if (fd_ < 0) MoveToFile();
  if (fd_ < 0) return;
  if (!WriteWhole(fd_, memory_) || !WriteWhole(fd_, text)) {
    failure_ = "cannot keep the output in a temporary file: " + std::string(std::strerror(errno)) +
               "; set TMPDIR to a directory with room";
    return;
  }
  inFile_ += memory_.size() + text.size();
  memory_.clear();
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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  inFile_ = 0;
}

bool OutputSpool::ForEachPiece(const std::function<bool(std::string_view)>& write) const {
  if (fd_ >= 0) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<char> piece(kPiece);
    for (std::size_t at = 0; at < inFile_;) {
      const ssize_t n = ::pread(fd_, piece.data(), kPiece, static_cast<off_t>(at));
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
