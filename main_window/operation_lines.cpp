#include "main_window/operation_lines.h"

#include <string_view>

namespace main_window {

// Counts line breaks as ToDocumentLines makes them: CR LF, a lone CR and a lone LF are one each.
// The engine starts every line with CR LF, so a pair is never split between two counts.
void OperationLines::Listed(const report::ReportText& report, const std::string& id) {
  if (!report.Extends(counted_)) {
    counted_ = report::ReportText();
    breaks_ = 0;
    ids_.clear();
  }
  const std::string_view added = report.View().substr(counted_.Size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (added[i] == '\r' && i + 1 < added.size() && added[i + 1] == '\n') ++i;
    if (added[i] == '\r' || added[i] == '\n') ++breaks_;
  }
  counted_ = report;
  ids_[breaks_] = id;
}

const std::string* OperationLines::At(int line) const {
  const auto found = ids_.find(line);
  return found == ids_.end() ? nullptr : &found->second;
}

}  // namespace main_window
