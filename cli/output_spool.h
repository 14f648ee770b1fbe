// The output of one run, kept until the run has succeeded so that a failure writes nothing: in
// memory while it is small, beyond that in an unnamed temporary file, so that a report of
// hundreds of megabytes costs no more memory than a small one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
  // Drops everything kept.
  void Clear();

  // "" while all is kept; else why the output could not be kept (the temporary directory full).
  const std::string& Failure() const { return failure_; }
  bool InFile() const { return fd_ >= 0; }

  // Hands what is kept to write, a piece at a time and in order. Returns false when write
  // refused a piece or a piece could not be read back (errno tells why).
  bool ForEachPiece(const std::function<bool(std::string_view)>& write) const;

 private:
  void MoveToFile();

  std::size_t memoryLimit_;
  std::string memory_;
  int fd_ = -1;
  std::size_t inFile_ = 0;
  std::string failure_;
};

}  // namespace cli
