// Runs of work done by forked processes side by side, taken in in order.
#include "report/runs_in_processes.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

namespace report {

namespace {

// Measured on the generated models: a report of 2,004 use cases takes half as long in 4
// processes as in one, one of 20,004 no longer in more than 8.
constexpr std::size_t kItemsPerProcess = 500;
constexpr std::size_t kMostProcesses = 8;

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
  pid_t pid = -1;  // the process doing it; -1 when this one does
  int file = -1;   // what the process writes into: it never waits for this one to read
};

// A forked process does its run and leaves at once: the parent's objects are the parent's to
// take apart.
[[noreturn]] void DoInChild(const RunsInProcesses& runs, const Run& run, pid_t parent) {
  // Dies with its parent; a parent already gone leaves no one to write for.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
  bool done = false;
  try {
    done = runs.inProcess(run.begin, run.end, run.file);
  } catch (...) {
    // The parent does the run again and meets the same failure itself.
  }
  ::_exit(done ? 0 : 1);
}

// The processes still going are stopped and waited for: none outlives the work.
struct RunsStopped {
  std::vector<Run>& runs;
  ~RunsStopped() {
    for (Run& run : runs) {
      if (run.file >= 0) ::close(run.file);
      if (run.pid <= 0) continue;
      ::kill(run.pid, SIGKILL);
      EndedWell(run.pid);
    }
  }
};

// Takes in the output of a run that its process did whole; false when it did not.
bool TakeDone(Run& run, const RunsInProcesses& runs) {
  if (run.pid <= 0) return false;
  const bool taken = EndedWell(std::exchange(run.pid, -1)) && runs.take(run.file);
  ::close(std::exchange(run.file, -1));
  return taken;
}

}  // namespace

std::size_t UsableCores() {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
    return std::max<std::size_t>(1, static_cast<std::size_t>(CPU_COUNT(&cores)));
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

std::size_t ProcessesFor(std::size_t items) {
  return std::clamp<std::size_t>(items / kItemsPerProcess, 1,
                                 std::min(kMostProcesses, UsableCores()));
}

void DoInProcesses(std::size_t items, std::size_t processes, const RunsInProcesses& runs) {
  const std::size_t count = std::clamp<std::size_t>(processes, 1, std::max<std::size_t>(items, 1));
  std::vector<Run> parts(count);
  for (std::size_t r = 0; r < count; ++r)
    parts[r] = Run{items * r / count, items * (r + 1) / count};
  RunsStopped stopped{parts};
  const pid_t parent = ::getpid();
  for (std::size_t r = 1; r < count; ++r) {
    parts[r].file = runs.makeFile();
    if (parts[r].file < 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) DoInChild(runs, parts[r], parent);
    if (pid < 0) break;
    parts[r].pid = pid;
  }
  for (Run& run : parts)
    if (!TakeDone(run, runs)) runs.here(run.begin, run.end);
}

}  // namespace report
