// What stands at an output path decides how it is written: links are followed and kept, FIFOs,
// character devices and the process's own descriptors are written through, directories refused;
// the model itself and the files it is read from are never written over; a failed write to the
// standard output is an error, a closed pipe a quiet one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/cli_request.h"
#include "cli/output_file.h"
#include "cli_test_support.h"

namespace {

using namespace cli_test;

bool IsLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

mode_t KindOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mode & S_IFMT;
}

TEST(OutputKinds, ALinkIsFollowedAndStaysALink) {
  TempDir directory("out-link");
  { std::ofstream(directory / "target.txt") << "old\n"; }
  ASSERT_EQ(::symlink("target.txt", (directory / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("new.txt", (directory / "dangling.txt").c_str()), 0);
  EXPECT_EQ(cli::WriteOutputFile(directory / "link.txt", "fresh\n"), "");
  EXPECT_EQ(cli::WriteOutputFile(directory / "dangling.txt", "made\n"), "");
  EXPECT_TRUE(IsLink(directory / "link.txt"));
  EXPECT_TRUE(IsLink(directory / "dangling.txt"));
  EXPECT_EQ(ReadFile(directory / "target.txt"), "fresh\n");
  EXPECT_EQ(ReadFile(directory / "new.txt"), "made\n");
}

TEST(OutputKinds, AFifoIsWrittenThroughAndStaysAFifo) {
  TempDir directory("out-fifo");
  const std::string fifo = directory / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    std::ifstream in(fifo);
    received.assign(std::istreambuf_iterator<char>(in), {});
  });
  EXPECT_EQ(cli::WriteOutputFile(fifo, "through\n"), "");
  reader.join();
  EXPECT_EQ(received, "through\n");
  EXPECT_EQ(KindOf(fifo), static_cast<mode_t>(S_IFIFO));
}

TEST(OutputKinds, TheProcesssOwnDescriptorIsWrittenThroughItsLink) {
  TempDir directory("out-descriptor");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string link = directory / "stdout";
  ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), link.c_str()), 0);
  EXPECT_EQ(cli::WriteOutputFile(link, "to the pipe\n"), "");
  ::close(ends[1]);
  char buffer[64] = {};
  const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
  ::close(ends[0]);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "to the pipe\n");
  EXPECT_TRUE(IsLink(link));
}

TEST(OutputKinds, ACharacterDeviceIsWrittenThroughAndStaysADevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  TempDir directory("out-device");
  const std::string node = directory / "null";
  ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
  EXPECT_EQ(cli::WriteOutputFile(node, "gone\n"), "");
  EXPECT_EQ(KindOf(node), static_cast<mode_t>(S_IFCHR));
}

TEST(OutputKinds, ADirectoryIsRefused) {
  TempDir directory("out-directory");
  const std::string inner = directory / "inner";
  std::filesystem::create_directory(inner);
  EXPECT_EQ(cli::WriteOutputFile(inner, "x"), "cannot write '" + inner + "': it is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(inner));
}

// The output path given as the model, or as a file the model is read from, through a link or not.
struct OntoTheModelCase {
  const char* name;
  cli::Command command;
  const char* output;  // in the copy of the fixtures
  const char* why;     // after "cannot write 'OUTPUT': it is "
};

class OutputOntoTheModel : public testing::TestWithParam<OntoTheModelCase> {};

TEST_P(OutputOntoTheModel, IsRefusedAndTheModelIsUntouched) {
  const OntoTheModelCase& c = GetParam();
  TempDir directory(std::string("onto-") + c.name);
  std::filesystem::copy(UCP_XMI_FIXTURES "/uml2_units", directory.Path(),
                        std::filesystem::copy_options::recursive);
  std::filesystem::copy(kFixtures + "/withdraw.cvm", directory / "m.cvm");
  ASSERT_EQ(::symlink("m.cvm", (directory / "link.cvm").c_str()), 0);
  // Another name of a unit the model reads, which the model itself never names.
  std::filesystem::create_hard_link(directory / "parts/Sales.uml", directory / "sales-link.uml");
  const bool xmi = std::string(c.output).ends_with(".uml");
  const std::string model = directory / (xmi ? "package_proxy.uml" : "m.cvm");
  const std::string output = directory / c.output;
  const std::string before = ReadFile(output);
  cli::CliRequest request = Request(c.command, model);
  request.allUseCases = c.command == cli::Command::Report;
  request.outputPath = output;
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitModelError);
  const std::string prefix = "ucparticipants-cli: error: cannot write '" + output + "': it is ";
  EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << run.err;
  EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(output), before);
}

const OntoTheModelCase kOntoTheModelCases[] = {
    {"ReportOverItsModel", cli::Command::Report, "m.cvm", "the model file"},
    {"ConvertOverItsModel", cli::Command::Convert, "m.cvm", "the model file"},
    {"ThroughALink", cli::Command::List, "link.cvm", "the model file"},
    {"OverAUnitTheModelReads", cli::Command::List, "parts/Sales.uml",
     "a file the model is read from"},
    {"OverAHardLinkOfAUnitTheModelReads", cli::Command::List, "sales-link.uml",
     "a file the model is read from"},
};

INSTANTIATE_TEST_SUITE_P(Table, OutputOntoTheModel, testing::ValuesIn(kOntoTheModelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream that refuses every write, as a full disk or a closed descriptor does.
class RefusingBuffer : public std::streambuf {
 public:
  explicit RefusingBuffer(int error) : error_(error) {}

 protected:
  int_type overflow(int_type) override { return Fail(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return Fail(); }

 private:
  int Fail() {
    errno = error_;
    return traits_type::eof();
  }
  int error_;
};

TEST(StandardOutput, AFailedWriteIsAnErrorAndAClosedPipeAQuietOne) {
  const cli::CliRequest request = Request(cli::Command::List, kFixtures + "/withdraw.cvm");
  for (const int error : {ENOSPC, EBADF, EPIPE}) {
    RefusingBuffer buffer(error);
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(cli::RunCli(request, out, err), cli::kExitModelError) << error;
    const std::string text = err.str();  // warnings of the model may come first
    const std::size_t at = text.find("ucparticipants-cli: ");
    const std::string said = at == std::string::npos ? "" : text.substr(at);
    if (error == EPIPE)
      EXPECT_EQ(said, "") << "a closed pipe is not told";
    else
      EXPECT_EQ(said, "ucparticipants-cli: error: cannot write the output: " +
                          std::string(std::strerror(error)) + "\n");
  }
}

}  // namespace
