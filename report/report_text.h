// The report's text as the engine and the report window pass it back and forth. Copies share
// one append-only buffer, so forming "old text + line" from the window's current text costs the
// line, not the whole report, and a window can tell that a new text only extends the old one.
// The buffer grows with realloc: once large, it is moved by remapping its pages rather than
// copying them, so a report area of hundreds of megabytes grows at the cost of what is added.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace report {

class ReportText {
 public:
  ReportText() = default;
  explicit ReportText(std::string_view text);

  std::string_view View() const;
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // This text followed by suffix. Shares the buffer when this text is the buffer's whole
  // content (the usual case: appending to the latest text); copies it otherwise.
  ReportText Append(std::string_view suffix) const;

  // True when earlier is a prefix of this text held in the same buffer, so the text after
  // earlier.Size() is exactly what was appended since.
  bool Extends(const ReportText& earlier) const;

  friend bool operator==(const ReportText& a, const ReportText& b) { return a.View() == b.View(); }

 private:
  class Buffer;
  std::shared_ptr<Buffer> buffer_;
  std::size_t size_ = 0;
};

}  // namespace report
