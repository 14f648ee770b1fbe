#include "cli/temporary_file.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cli {

namespace {

constexpr int kHandledSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGXFSZ};

// The paths of the temporary files that exist, in storage allocated before any signal: a handler
// may only read it. The command line writes one file at a time; a few slots leave room for more.
enum SlotState : int { kFree, kFilling, kKept };
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the state without a lock");
constexpr int kSlotCount = 4;
Slot slots[kSlotCount];

// Returns the slot now holding path, or -1 when every slot is taken or the path is too long (the
// file is then written all the same, only not removed on a signal).
int Keep(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kKept, std::memory_order_release);
    return i;
  }
  return -1;
}

void Drop(int slot) {
  if (slot >= 0) slots[slot].state.store(kFree, std::memory_order_release);
}

// Only async-signal-safe calls: unlink, signal, raise. The signal is blocked while the handler
// runs, so the one raised again with the default disposition ends the process when it returns.
extern "C" void RemoveKeptFilesAndDie(int signal) {
  for (Slot& slot : slots)
    if (slot.state.load(std::memory_order_acquire) == kKept) ::unlink(slot.path);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kHandledSignals) sigaddset(&set, signal);
  return set;
}

// Holds the handled signals back in this thread for its lifetime; they arrive when it ends.
class HeldSignals {
 public:
  HeldSignals() {
    const sigset_t set = HandledSet();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void RemoveTemporaryFilesOnSignals() {
  static const bool installed = [] {
    for (const int signal : kHandledSignals) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0) continue;
      if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveKeptFilesAndDie;
      action.sa_mask = HandledSet();  // a second signal waits for the first to be dealt with
      ::sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  static_cast<void>(installed);
}

TemporaryFile::TemporaryFile(const std::string& pattern) {
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const HeldSignals held;
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) return;
  path_ = name.data();
  present_ = true;
  slot_ = Keep(path_);
}

TemporaryFile::~TemporaryFile() { Remove(); }

int TemporaryFile::RenameTo(const std::string& target) {
  if (!present_) return ENOENT;
  const HeldSignals held;
  if (std::rename(path_.c_str(), target.c_str()) != 0) return errno;
  present_ = false;
  Drop(slot_);
  slot_ = -1;
  return 0;
}

void TemporaryFile::Remove() {
  if (!present_) return;
  const int error = errno;  // callers report the failure that led here, not this one's
  const HeldSignals held;
  ::unlink(path_.c_str());
  present_ = false;
  Drop(slot_);
  slot_ = -1;
  errno = error;
}

}  // namespace cli
