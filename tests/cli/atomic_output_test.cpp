// --output and convert write their file whole or not at all: a temporary file beside the
// destination, renamed over it; after a failure there is no file and no temporary left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/atomic_file.h"
#include "cli_test_support.h"

namespace {

using namespace cli_test;

// Counts files and subdirectories directly in the directory, whatever their names, so a leftover
// temporary file shows up without the tests knowing what it is called.
std::size_t EntriesIn(const std::filesystem::path& directory) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
  return count;
}

// The mask drops the file type bits of st_mode and keeps the permissions with the setuid, setgid
// and sticky bits.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(AtomicFile, ANewFileGetsTheContentAndTheUmasksPermissions) {
  TempDir directory("atomic-new");
  // The umask belongs to the whole process, so it is fixed for the one call and put back before
  // the checks. With 022, the usual 0666 of a new file becomes 0644.
  const mode_t old = ::umask(022);
  const std::string failure = cli::WriteFileAtomically(directory / "out.json", "{}\n");
  ::umask(old);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadFile(directory / "out.json"), "{}\n");
  EXPECT_EQ(ModeOf(directory / "out.json"), 0644u);
  EXPECT_EQ(EntriesIn(directory.Path()), 1u) << "no temporary file left";
}

TEST(AtomicFile, AnExistingFileIsReplacedAndKeepsItsPermissions) {
  TempDir directory("atomic-replace");
  const std::string path = directory / "report.txt";
  { std::ofstream(path) << "a much longer old content\n"; }
  ::chmod(path.c_str(), 0600);
  // The new content is shorter than the old, so a file overwritten without being cut would show
  // the old tail. Mode 0600 differs from the 0644 that a new file gets under a umask of 022.
  EXPECT_EQ(cli::WriteFileAtomically(path, "new\n"), "");
  EXPECT_EQ(ReadFile(path), "new\n");
  EXPECT_EQ(ModeOf(path), 0600u);
}

// Covers two points of failure: no temporary file can be made where the directory is missing, and
// a finished one cannot be renamed over a directory.
TEST(AtomicFile, AFailureNamesThePathAndLeavesNothingBehind) {
  TempDir directory("atomic-fail");
  const std::string missing = directory / "no/such/dir/out.txt";
  EXPECT_EQ(cli::WriteFileAtomically(missing, "x"),
            "cannot write '" + missing +
                "': cannot create a temporary file beside it: No such file or directory");
  std::filesystem::create_directory(directory / "taken");
  const std::string failure = cli::WriteFileAtomically(directory / "taken", "x");
  EXPECT_NE(failure.find("cannot write '" + (directory / "taken") + "': cannot replace it"),
            std::string::npos)
      << failure;
  EXPECT_TRUE(std::filesystem::is_directory(directory / "taken"));
  // The one entry is the directory 'taken' itself.
  EXPECT_EQ(EntriesIn(directory.Path()), 1u) << "no temporary file left";
}

// The file must equal the expected CSV byte for byte, while stdout stays empty.
TEST(OutputOption, WritesTheOutputToTheFileAndNothingToStdout) {
  TempDir directory("output");
  cli::CliRequest request = Request(cli::Command::Report, kFixtures + "/formats.cvm");
  request.allUseCases = true;
  request.format = cli::Format::Csv;
  request.outputPath = directory / "matrix.csv";
  const CliRun run = RunRequest(request);
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(request.outputPath), ReadFile(kExpected + "/formats.csv"));
}

// The first run fails on its label and must not touch the file already there; the second fails
// within a report and must not create its file.
TEST(OutputOption, AFailedRunLeavesAnExistingFileUntouchedAndCreatesNone) {
  TempDir directory("output-fail");
  const std::string existing = directory / "kept.txt";
  { std::ofstream(existing) << "earlier report\n"; }
  cli::CliRequest unknownLabel = Request(cli::Command::Report, kFixtures + "/formats.cvm");
  unknownLabel.labels = {"No such use case"};
  unknownLabel.outputPath = existing;
  EXPECT_EQ(RunRequest(unknownLabel).status, cli::kExitModelError);
  EXPECT_EQ(ReadFile(existing), "earlier report\n");

  // The report of 'Audit' fails half way (a role names an element that does not exist).
  cli::CliRequest halfReport = Request(cli::Command::Report, kFixtures + "/loose.cvm");
  halfReport.labels = {"Audit (Loose::Audit)"};
  halfReport.outputPath = directory / "half.txt";
  EXPECT_EQ(RunRequest(halfReport).status, cli::kExitModelError);
  EXPECT_FALSE(std::filesystem::exists(halfReport.outputPath));
  // Only kept.txt remains, so neither run left a temporary file.
  EXPECT_EQ(EntriesIn(directory.Path()), 1u);
}

// Both names are 255 bytes long, the usual limit for a file name on Linux; the second is 242 + 2 +
// 11. A temporary name made by adding to the full name would be too long.
TEST(AtomicFile, ANameAsLongAsADirectoryTakesIsWritten) {
  TempDir directory("atomic-long");
  // The second is cut for the temporary name inside a two-byte character.
  for (const std::string& name :
       {std::string(255, 'n'), std::string(242, 'n') + "\xc3\xa9" + std::string(11, 'n')}) {
    const std::string path = directory / name;
    EXPECT_EQ(cli::WriteFileAtomically(path, "long\n"), "") << name.size();
    EXPECT_EQ(ReadFile(path), "long\n");
  }
}

TEST(AtomicFile, AReplacedFileKeepsItsOwner) {
  // Only root may give a file away, so other users skip the test.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  TempDir directory("atomic-owner");
  const std::string path = directory / "owned.txt";
  { std::ofstream(path) << "old\n"; }
  // The ids are plain numbers and need no account on the machine. ASSERT stops the test here if
  // the owner was not set, as the later checks would then mean nothing.
  ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
  EXPECT_EQ(cli::WriteFileAtomically(path, "new\n"), "");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 4322u);
}

}  // namespace
