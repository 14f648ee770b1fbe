// The text report of many use cases, its runs of labels reported by forked processes.
#include "report/report_in_processes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "report/buffer_report_window.h"

namespace report {

namespace {

// One write may take only part of the text, so the loop drops what was taken and goes on: of 10
// bytes with 4 written, the next call gets the other 6.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too: the text would not shrink, and the loop might never end.
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Appends the whole content of the file fd to window; false, appending nothing, when it cannot
// be read.
bool AppendFile(int fd, ReportWindow& window) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || status.st_size < 0) return false;
  const auto size = static_cast<std::size_t>(status.st_size);
  // mmap refuses a length of zero, so an empty file, which is no failure, is answered before it.
  if (size == 0) return true;
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return false;
  window.SetReportText(
      window.GetReportText().Append(std::string_view(static_cast<const char*>(mapped), size)));
  ::munmap(mapped, size);
  return true;
}

}  // namespace

void ReportUseCasesInProcesses(PrintModelReportModule& engine,
                               std::span<const std::string_view> labels, ReportWindow& window,
                               std::size_t processes) {
  auto report = [&](std::size_t begin, std::size_t end, ReportWindow& into) {
    // A label that is not listed adds nothing, and the run goes on with the next.
    for (std::size_t l = begin; l < end; ++l) engine.ReportUseCaseTo(labels[l], into, nullptr);
  };
  DoInProcesses(labels.size(), processes,
                {.makeFile = [] { return ::memfd_create("use-case-reports", MFD_CLOEXEC); },
                 .inProcess =
                     [&](std::size_t begin, std::size_t end, int file) {
                       // A forked process changes only its own copy of window, so its text travels
                       // back through the file.
                       BufferReportWindow text;
                       report(begin, end, text);
                       // Nothing is written until the whole run is reported: a report that throws
                       // leaves the file untouched.
                       return WriteAll(file, text.Text().View());
                     },
                 .take = [&](int file) { return AppendFile(file, window); },
                 .here = [&](std::size_t begin, std::size_t end) { report(begin, end, window); }});
}

}  // namespace report
