// The report of many use cases, its runs of labels reported by forked processes side by side.
#include "report/report_in_processes.h"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>
#include <utility>

#include "report/buffer_report_window.h"

namespace report {

namespace {

// A use case's report takes microseconds and a fork of a large model milliseconds: a process
// pays for itself only with a few thousand use cases to report, and a few of them at most.
constexpr std::size_t kUseCasesPerProcess = 2000;
constexpr std::size_t kMostProcesses = 8;

std::size_t UsableCores() {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
    return static_cast<std::size_t>(CPU_COUNT(&cores));
  return std::thread::hardware_concurrency();
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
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
  if (size == 0) return true;
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return false;
  window.SetReportText(
      window.GetReportText().Append(std::string_view(static_cast<const char*>(mapped), size)));
  ::munmap(mapped, size);
  return true;
}

// Whether the process ended by exiting with 0.
bool EndedWell(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Run {
  std::size_t begin = 0;
  std::size_t end = 0;
  pid_t pid = -1;  // the process reporting it; -1 when this one does
  // A file in memory its text is written into: a process never waits for this one to read.
  int text = -1;
};

// A process that reports runs[index] and writes its text into its file, then leaves at once:
// the parent's objects are the parent's to take apart.
[[noreturn]] void ReportInChild(PrintModelReportModule& engine,
                                std::span<const std::string_view> labels, const Run& run,
                                pid_t parent) {
  // Dies with its parent; a parent already gone leaves no one to write for.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
  int status = 1;
  try {
    BufferReportWindow window;
    for (std::size_t l = run.begin; l < run.end; ++l)
      engine.ReportUseCaseTo(labels[l], window, nullptr);
    if (WriteAll(run.text, window.Text().View())) status = 0;
  } catch (...) {
    // The parent reports the run again and meets the same failure itself.
  }
  ::_exit(status);
}

// The processes still out are stopped and waited for: none outlives the report.
struct RunsStopped {
  std::vector<Run>& runs;
  ~RunsStopped() {
    for (Run& run : runs) {
      if (run.text >= 0) ::close(run.text);
      if (run.pid <= 0) continue;
      ::kill(run.pid, SIGKILL);
      EndedWell(run.pid);
    }
  }
};

void ReportRun(PrintModelReportModule& engine, std::span<const std::string_view> labels,
               const Run& run, ReportWindow& window) {
  for (std::size_t l = run.begin; l < run.end; ++l)
    engine.ReportUseCaseTo(labels[l], window, nullptr);
}

// Appends the text of a run that its process reported whole; false, appending nothing, when
// it did not.
bool AppendReported(Run& run, ReportWindow& window) {
  if (run.pid <= 0) return false;
  const bool ended = EndedWell(std::exchange(run.pid, -1));
  const bool appended = ended && AppendFile(run.text, window);
  ::close(std::exchange(run.text, -1));
  return appended;
}

}  // namespace

std::size_t ReportProcessesFor(std::size_t useCases) {
  return std::clamp<std::size_t>(useCases / kUseCasesPerProcess, 1,
                                 std::min(kMostProcesses, std::max<std::size_t>(1, UsableCores())));
}

void ReportUseCasesInProcesses(PrintModelReportModule& engine,
                               std::span<const std::string_view> labels, ReportWindow& window,
                               std::size_t processes) {
  const std::size_t count =
      std::clamp<std::size_t>(processes, 1, std::max<std::size_t>(labels.size(), 1));
  std::vector<Run> runs(count);
  for (std::size_t r = 0; r < count; ++r)
    runs[r] = Run{labels.size() * r / count, labels.size() * (r + 1) / count};
  RunsStopped stopped{runs};
  const pid_t parent = ::getpid();
  // The first run is this process's; a run whose process cannot start is left to it as well.
  for (std::size_t r = 1; r < count; ++r) {
    runs[r].text = ::memfd_create("use-case-reports", MFD_CLOEXEC);
    if (runs[r].text < 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) ReportInChild(engine, labels, runs[r], parent);
    if (pid < 0) break;
    runs[r].pid = pid;
  }
  for (Run& run : runs)
    if (!AppendReported(run, window)) ReportRun(engine, labels, run, window);
}

}  // namespace report
