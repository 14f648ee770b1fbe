// A run ended by a signal while it writes its output file leaves no temporary file beside it, and
// still ends by that signal. The signal comes at a known moment, with no waiting: a child process
// writes under a file-size limit, so the kernel sends SIGXFSZ in the middle of the write, and the
// cases for the other signals turn that one into theirs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "cli/atomic_file.h"
#include "cli/temporary_file.h"
#include "cli_test_support.h"

namespace {

using namespace cli_test;

// Far smaller than what the children write, so that every write passes it.
constexpr rlim_t kFileSizeLimit = 1024;

// The temporary files in directory (".NAME.ucp-XXXXXX").
std::vector<std::string> TemporariesIn(const std::filesystem::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.find(".ucp-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// In the child: the size limit on files, and no core file when SIGXFSZ ends it. The signals
// start with their default disposition, whatever this process inherited (a shell starts a
// background job with SIGINT ignored).
void LimitFileSize() {
  for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGXFSZ}) std::signal(signal, SIG_DFL);
  const rlimit size{kFileSizeLimit, kFileSizeLimit};
  ::setrlimit(RLIMIT_FSIZE, &size);
  const rlimit core{0, 0};
  ::setrlimit(RLIMIT_CORE, &core);
}

volatile std::sig_atomic_t relayed = 0;
extern "C" void Relay(int) { ::raise(relayed); }

// How a child ended, as the shell would tell it.
std::string Ending(int status) {
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + ::strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

struct SignalCase {
  const char* name;
  int signal;
  bool handlers;       // whether the child installs the command line's handlers
  bool temporaryLeft;  // what the directory holds afterwards
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

const SignalCase kSignalCases[] = {
    {"Terminated", SIGTERM, true, false},
    {"Interrupted", SIGINT, true, false},
    {"HungUp", SIGHUP, true, false},
    {"FileTooLarge", SIGXFSZ, true, false},
    // Without the handlers the temporary stays: what the cases above would catch.
    {"TerminatedWithoutTheHandlers", SIGTERM, false, true},
};

class SignalDuringTheWrite : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringTheWrite, RemovesTheTemporaryAndEndsByTheSignal) {
  const SignalCase& c = GetParam();
  TempDir directory(std::string("signal-") + c.name);
  const std::string target = directory / "report.txt";
  const std::string content(64 * kFileSizeLimit, 'x');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LimitFileSize();
    if (c.handlers) cli::RemoveTemporaryFilesOnSignals();
    if (c.signal != SIGXFSZ) {
      relayed = c.signal;
      std::signal(SIGXFSZ, Relay);
    }
    cli::WriteFileAtomically(target, content);
    ::_exit(0);  // the write was not stopped: the parent reports it
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(Ending(status), std::string("killed by ") + ::strsignal(c.signal));
  EXPECT_EQ(TemporariesIn(directory.Path()).size(), c.temporaryLeft ? 1u : 0u);
  EXPECT_FALSE(std::filesystem::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheWrite, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The command line itself installs the handlers: convert, stopped by the size limit.
TEST(SignalDuringTheWrite, TheCommandLineRemovesItsTemporary) {
  TempDir directory("signal-cli");
  const std::string target = directory / "model.cvm";
  const std::string model = kFixtures + "/formats.cvm";
  ASSERT_GT(std::filesystem::file_size(model), kFileSizeLimit) << "the copy passes the limit";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LimitFileSize();
    ::execl(UCP_CLI_BINARY, UCP_CLI_BINARY, "convert", model.c_str(), target.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(Ending(status), std::string("killed by ") + ::strsignal(SIGXFSZ));
  EXPECT_EQ(TemporariesIn(directory.Path()), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(target));
}

// A file left by a run that could not clean up (killed with SIGKILL) is no obstacle to the next:
// each run's temporary has a name of its own.
TEST(SignalDuringTheWrite, ALeftoverTemporaryDoesNotDisturbTheNextRun) {
  TempDir directory("signal-leftover");
  const std::string target = directory / "report.txt";
  const std::string leftover = directory / ".report.txt.ucp-AAAAAA";
  { std::ofstream(leftover) << "an earlier run's part"; }
  EXPECT_EQ(cli::WriteFileAtomically(target, "whole\n"), "");
  EXPECT_EQ(ReadFile(target), "whole\n");
  EXPECT_EQ(ReadFile(leftover), "an earlier run's part");
}

}  // namespace
