/*
 * Words one set of facts twice: StatusText packs them into a single line for the window,
 * DetailsText spreads them over one line per note.
 */
#include "main_window/listing_status.h"

namespace main_window {

namespace {

std::string Listed(std::size_t listed) {
  return std::to_string(listed) + (listed == 1 ? " use case listed" : " use cases listed");
}

}  // namespace

std::string StatusText(const ListingFacts& facts) {
  // A reason for empty reports takes the place of the count, which the details still give.
  std::string text = facts.emptyReports.empty() ? Listed(facts.listed) : facts.emptyReports;
  const bool more =
      !facts.emptyReports.empty() || !facts.leftOut.empty() || !facts.reader.summary.empty();
  // With listed = 3, two entries in leftOut and nothing else, the line reads "3 use cases listed;
  // 2 left out (labels shared)", followed by the hint.
  if (!facts.leftOut.empty())
    text += "; " + std::to_string(facts.leftOut.size()) + " left out (labels shared)";
  if (!facts.reader.summary.empty()) text += "; reader: " + facts.reader.summary;
  if (more) text += " \xe2\x80\x94 click or press Ctrl+N for details";
  return text;
}

std::string DetailsText(const ListingFacts& facts) {
  std::string text = Listed(facts.listed) + '\n';
  if (!facts.reader.summary.empty()) text += "warning: " + facts.reader.summary + '\n';
  for (const std::string& line : facts.reader.lines) text += "note: " + line + '\n';
  for (const std::string& warning : facts.leftOut) text += "warning: " + warning + '\n';
  if (!facts.emptyReports.empty()) text += "note: " + facts.emptyReports + '\n';
  if (facts.reader.summary.empty() && facts.leftOut.empty() && facts.emptyReports.empty())
    text += "nothing was noted\n";
  return text;
}

}  // namespace main_window
