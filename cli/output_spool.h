// The output of one run, kept until the run has succeeded so that a failure writes nothing: in
// memory while it is small, beyond that in unnamed temporary files, so that a report of
// hundreds of megabytes costs no more memory than a small one. Files that other processes wrote
// are taken in as they are, without a copy.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class OutputSpool {
 public:
  // The most bytes kept in memory before the output moves to a file.
  static constexpr std::size_t kMemoryLimit = std::size_t{32} << 20;

  explicit OutputSpool(std::size_t memoryLimit = kMemoryLimit) : memoryLimit_(memoryLimit) {}
  ~OutputSpool();
  OutputSpool(const OutputSpool&) = delete;
  OutputSpool& operator=(const OutputSpool&) = delete;

  void Append(std::string_view text);
  // The same, taking text over without a copy when it is all there is.
  void AppendOwned(std::string&& text);
  // The same for the whole content of the file fd, which the spool takes over and closes. A
  // file that cannot be read is a failure.
  void AppendFile(int fd);
  // Drops everything kept.
  void Clear();
  // An unnamed temporary file in the directory the spool keeps its files in, open for reading
  // and writing; -1 (errno tells why) when none can be made.
  static int MakeFile();

  // "" while all is kept; else why the output could not be kept (the temporary directory full).
  const std::string& Failure() const { return failure_; }
  bool InFile() const { return !files_.empty(); }

  // Hands what is kept to write, a piece at a time and in order. Returns false when write
  // refused a piece or a piece could not be read back (errno tells why).
  bool ForEachPiece(const std::function<bool(std::string_view)>& write) const;

 private:
  void MoveToFile();
  // Writes what is in memory, then text, at the end of the spool's own file, made if need be.
  void WriteToFile(std::string_view text);

  struct File {
    int fd;
    std::size_t size;
  };
  std::size_t memoryLimit_;
  // What is kept, in order: the files, then memory_. Only the last file, when it is the spool's
  // own (fd_), grows.
  std::vector<File> files_;
  std::string memory_;
  int fd_ = -1;
  std::string failure_;
};

}  // namespace cli
