/*
 * Turns a load's notes into text: one line for a single note, or counts by category joined into a
 * summary, which the warning wraps.
 */
#include "model_tool/formats/xmi/load_notes.h"

#include <utility>

#include "model_access/quote.h"

namespace model_tool {

namespace {

// Categories begin with their noun ("reference unresolved"), so the plural is that word's.
std::string CountedCategory(std::size_t count, const std::string& category) {
  std::string text = std::to_string(count) + " ";
  if (count == 1) return text + category;
  const std::size_t space = category.find(' ');
  const std::string noun = category.substr(0, space);
  // Without a space the noun is the whole category, and substr(npos) would throw, hence the test.
  // For 12, "reference unresolved" splits into "reference" and " unresolved" and gives "12
  // references unresolved"; a noun ending in s takes "es".
  const std::string rest = space == std::string::npos ? "" : category.substr(space);
  return text + noun + (noun.empty() || noun.back() != 's' ? "s" : "es") + rest;
}

}  // namespace

std::string SummarizeNotes(const std::vector<LoadNote>& notes) {
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const LoadNote& note : notes) {
    // A linear search over a vector keeps the categories in order of first occurrence, which a
    // sorted or hashed map would lose.
    auto it = counts.begin();
    while (it != counts.end() && it->first != note.category) ++it;
    if (it == counts.end())
      counts.emplace_back(note.category, 1);
    else
      ++it->second;
  }
  std::string summary;
  for (const auto& [category, count] : counts) {
    if (!summary.empty()) summary += ", ";
    summary += CountedCategory(count, category);
  }
  return summary;
}

std::string NotesWarning(const std::vector<LoadNote>& notes) {
  const std::string summary = SummarizeNotes(notes);
  if (summary.empty()) return {};
  return "warning: " + summary + "; see --verbose";
}

std::string FormatNote(const LoadNote& note) {
  std::string line = note.category + ": ";
  if (!note.id.empty()) line += model_access::Quote(note.id) + ": ";
  return line + note.detail;
}

}  // namespace model_tool
