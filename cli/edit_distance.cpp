#include "cli/edit_distance.h"

#include <algorithm>
#include <map>

#include "model_access/quote.h"

namespace cli {

std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t longer = std::max(a.size(), b.size());
  const std::size_t shorter = std::min(a.size(), b.size());
  if (longer - shorter > limit) return limit + 1;
  // Three rows: a swap of two neighbours looks two rows back.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  std::size_t previousLeast = 0;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    std::size_t least = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min(
          {previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
      least = std::min(least, row[j]);
    }
    // No later row can come below the least of the last two.
    if (least > limit && previousLeast > limit) return limit + 1;
    previousLeast = least;
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return std::min(previous[b.size()], limit + 1);
}

std::size_t NearnessLimit(std::string_view typed) {
  // Only the last part of a qualified name counts: the packages before it are mostly right, and
  // a short operation name is not a typo of any other short one.
  const std::size_t separator = typed.rfind("::");
  const std::size_t last =
      separator == std::string_view::npos ? typed.size() : typed.size() - separator - 2;
  return std::max<std::size_t>(1, last / 3);
}

std::vector<std::string> NearestWords(const std::vector<std::string>& words, std::string_view typed,
                                      std::size_t most) {
  const std::size_t limit = NearnessLimit(typed);
  // Distance, then the order given.
  std::multimap<std::size_t, const std::string*> near;
  for (const std::string& word : words) {
    const std::size_t distance = EditDistance(typed, word, limit);
    if (distance <= limit) near.emplace(distance, &word);
  }
  std::vector<std::string> nearest;
  for (const auto& [distance, word] : near) {
    if (nearest.size() == most) break;
    if (std::find(nearest.begin(), nearest.end(), *word) == nearest.end()) nearest.push_back(*word);
  }
  return nearest;
}

std::string QuotedAlternatives(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += model_access::Quote(words[i]);
  }
  return text;
}

}  // namespace cli
