#include "report/report_text.h"

namespace report {

ReportText::ReportText(std::string_view text)
    : buffer_(std::make_shared<std::string>(text)), size_(text.size()) {}

std::string_view ReportText::View() const {
  if (!buffer_) return {};
  return std::string_view(*buffer_).substr(0, size_);
}

ReportText ReportText::Append(std::string_view suffix) const {
  ReportText result;
  if (buffer_ && buffer_->size() == size_) {
    result.buffer_ = buffer_;
  } else {
    result.buffer_ = std::make_shared<std::string>(View());
  }
  result.buffer_->append(suffix);
  result.size_ = result.buffer_->size();
  return result;
}

bool ReportText::Extends(const ReportText& earlier) const {
  if (earlier.size_ == 0) return true;
  return buffer_ && buffer_ == earlier.buffer_ && earlier.size_ <= size_;
}

}  // namespace report
