// The output kept until a run succeeds: past its memory limit it moves to an unnamed temporary
// file, and comes back whole and in order, to a stream or to an --output file.
#include "cli/output_spool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/output_file.h"
#include "cli_test_support.h"

namespace {

using namespace cli_test;

// TMPDIR set for one test, and put back after it.
class TemporaryDirectorySet {
 public:
  explicit TemporaryDirectorySet(const std::string& directory) {
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", directory.c_str(), 1);
  }
  ~TemporaryDirectorySet() {
    // An empty old_ stands for no earlier value, so the variable is removed instead of being set
    // to an empty string.
    if (old_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

// Joins the pieces the spool hands out. Reading does not use them up, so a test can read the same
// spool again.
std::string Kept(const cli::OutputSpool& spool) {
  std::string back;
  EXPECT_TRUE(spool.ForEachPiece([&back](std::string_view piece) {
    back += piece;
    // True asks for the next piece.
    return true;
  }));
  return back;
}

TEST(OutputSpool, KeepsEveryPieceInOrderInMemoryAndPastTheLimitInAnUnnamedFile) {
  TempDir directory("spool");
  // Declared after the directory and so destroyed before it: TMPDIR is put back while the
  // directory still exists.
  const TemporaryDirectorySet tmpdir(directory.Path().string());
  // The first 10 bytes fit the limit of 16; "piece 0\n" adds 8 and makes 18. The loop brings the
  // total to 31900 bytes.
  cli::OutputSpool spool(16);
  spool.Append("0123456789");
  EXPECT_FALSE(spool.InFile());
  std::string expected = "0123456789";
  for (int i = 0; i < 3000; ++i) {
    const std::string piece = "piece " + std::to_string(i) + "\n";
    spool.Append(piece);
    expected += piece;
  }
  EXPECT_TRUE(spool.InFile());
  EXPECT_EQ(spool.Failure(), "");
  // Has to come before out.txt is written, which goes into this same directory.
  EXPECT_TRUE(std::filesystem::is_empty(directory.Path())) << "the file has no name";
  EXPECT_EQ(Kept(spool), expected);
  EXPECT_EQ(cli::WriteOutputFile(directory / "out.txt",
                                 [&spool](const std::function<bool(std::string_view)>& write) {
                                   // The result of write goes back through the spool, so a failed
                                   // write can end the reading.
                                   return spool.ForEachPiece(write);
                                 }),
            "");
  EXPECT_EQ(ReadFile(directory / "out.txt"), expected);
  spool.Clear();
  EXPECT_EQ(Kept(spool), "");
}

// A file written elsewhere (by another process) holding text, as the spool takes it in.
int FileHolding(const std::string& text) {
  const int fd = cli::OutputSpool::MakeFile();
  EXPECT_GE(fd, 0);
  // Leaves the file offset at the end and does not rewind it, so whoever reads the text back must
  // start from the beginning itself.
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  return fd;
}

TEST(OutputSpool, TakesInFilesBetweenWhatItKeepsInMemoryAndInItsOwnFiles) {
  TempDir directory("spool-files");
  const TemporaryDirectorySet tmpdir(directory.Path().string());
  cli::OutputSpool spool(16);
  spool.Append("memory ");
  spool.AppendFile(FileHolding("first file, "));
  spool.Append("memory again ");
  // 38 bytes, over the limit of 16 by itself, whatever is already in memory.
  spool.Append("past the limit, in a file of its own, ");
  spool.AppendFile(FileHolding("second file, "));
  // An empty file adds nothing and is not a failure.
  spool.AppendFile(FileHolding(""));
  spool.Append("the end");
  EXPECT_EQ(spool.Failure(), "");
  EXPECT_TRUE(std::filesystem::is_empty(directory.Path())) << "no file has a name";
  EXPECT_EQ(Kept(spool),
            "memory first file, memory again past the limit, in a file of its own, second file, "
            "the end");
  spool.Clear();
  EXPECT_EQ(Kept(spool), "");
  // No failure was recorded up to here, so the message checked next comes from this invalid
  // descriptor.
  spool.AppendFile(-1);
  EXPECT_NE(spool.Failure().find("cannot read back"), std::string::npos) << spool.Failure();
}

TEST(OutputSpool, NoPlaceForTheFileIsAFailureThatNamesTheDirectory) {
  TempDir directory("spool-missing");
  const std::string missing = directory / "missing";
  const TemporaryDirectorySet tmpdir(missing);
  cli::OutputSpool spool(4);
  // 14 bytes against a limit of 4, so the first Append already needs a file. Its directory was
  // never created, and the error is kept for Failure to tell.
  spool.Append("more than four");
  EXPECT_NE(spool.Failure().find("'" + missing + "'"), std::string::npos) << spool.Failure();
  EXPECT_NE(spool.Failure().find("TMPDIR"), std::string::npos) << spool.Failure();
}

}  // namespace
