/*
 * Each text sees the first size_ bytes of a buffer it may share with others. Bytes once written
 * there never change, so an append leaves the older texts as they were.
 */
#include "report/report_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace report {

// An append-only run of bytes in memory from malloc, grown with realloc.
class ReportText::Buffer {
 public:
  explicit Buffer(std::string_view text) { Append(text); }
  ~Buffer() { std::free(data_); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  std::string_view View() const { return {data_, size_}; }
  std::size_t Size() const { return size_; }

  void Append(std::string_view text) {
    if (text.empty()) return;
    if (text.size() > capacity_ - size_) Grow(text.size());
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }

 private:
  void Grow(std::size_t more) {
    if (more > std::numeric_limits<std::size_t>::max() / 2 - size_)
      throw std::length_error("the report text is too long");
    // Doubling keeps small appends cheap: with 256 bytes full, one more gives 512, but 1000 more
    // give 1256.
    const std::size_t capacity = std::max({size_ + more, capacity_ * 2, std::size_t{256}});
    void* grown = std::realloc(data_, capacity);
    // A failed realloc leaves the old block valid, so data_ keeps it.
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
  }

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

ReportText::ReportText(std::string_view text)
    : buffer_(std::make_shared<Buffer>(text)), size_(text.size()) {}

std::string_view ReportText::View() const {
  if (!buffer_) return {};
  return buffer_->View().substr(0, size_);
}

ReportText ReportText::Append(std::string_view suffix) const {
  ReportText result;
  if (buffer_ && buffer_->Size() == size_) {
    result.buffer_ = buffer_;
  } else {
    // A text of 10 bytes in a buffer grown to 15 copies its 10, since the suffix would otherwise
    // land after bytes it does not show.
    result.buffer_ = std::make_shared<Buffer>(View());
  }
  result.buffer_->Append(suffix);
  result.size_ = result.buffer_->Size();
  return result;
}

bool ReportText::Extends(const ReportText& earlier) const {
  if (earlier.size_ == 0) return true;
  // Equal bytes in two separate buffers give false.
  return buffer_ && buffer_ == earlier.buffer_ && earlier.size_ <= size_;
}

}  // namespace report
