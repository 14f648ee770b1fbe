/*
 * Maps typed text to positions in a fixed list of items through four hash tables, one per form of
 * name, whose keys are views into the items' own strings. Find asks the tables in order of
 * precedence and the first hit decides. Typable works from the last table back, so that the text
 * it picks leads Find to that item. Suggestions measures edit distance to the items' forms
 * instead, and turns to Typable where the nearest one is shared.
 */
#include "cli/name_lookup.h"

#include <algorithm>
#include <tuple>

#include "cli/edit_distance.h"

namespace cli {

NameIndex::NameIndex(std::vector<Nameable> items) : items_(std::move(items)) {
  // The views point into items_, which is not changed from here on.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Nameable& item = items_[i];
    // Empty forms are left out, so items without a label do not count as sharing one.
    if (!item.label.empty()) labels_[item.label].push_back(i);
    if (!item.id.empty()) ids_[item.id].push_back(i);
    if (!item.qualifiedName.empty()) qualifiedNames_[item.qualifiedName].push_back(i);
    if (!item.name.empty()) names_[item.name].push_back(i);
  }
}

std::vector<std::size_t> NameIndex::Look(const Positions& positions, std::string_view typed) {
  const auto found = positions.find(typed);
  return found == positions.end() ? std::vector<std::size_t>{} : found->second;
}

bool NameIndex::Unique(const Positions& positions, std::string_view typed) const {
  return Look(positions, typed).size() == 1;
}

std::vector<std::size_t> NameIndex::Find(std::string_view typed) const {
  for (const Positions* form : {&labels_, &ids_, &qualifiedNames_, &names_}) {
    std::vector<std::size_t> found = Look(*form, typed);
    if (!found.empty()) return found;
  }
  return {};
}

std::string NameIndex::Typable(std::size_t item) const {
  const Nameable& named = items_[item];
  // A form names the item alone when no other item has it in any form that Find tries first.
  const auto alone = [&](std::string_view form, const Positions& positions,
                         std::initializer_list<const Positions*> earlier) {
    if (form.empty() || !Unique(positions, form)) return false;
    for (const Positions* before : earlier)
      if (!Look(*before, form).empty()) return false;
    return true;
  };
  // If A is named "Pay" and B has the Id "Pay", names_ holds the text once, yet Find would stop at
  // B in ids_; A is then given by its qualified name, if that is free.
  if (alone(named.name, names_, {&labels_, &ids_, &qualifiedNames_})) return named.name;
  if (alone(named.qualifiedName, qualifiedNames_, {&labels_, &ids_})) return named.qualifiedName;
  if (alone(named.label, labels_, {})) return named.label;
  return named.id;
}

std::vector<std::string> NameIndex::Suggestions(std::string_view typed, std::size_t most) const {
  const std::size_t limit = NearnessLimit(typed);
  // Distance, the item's place and the name to show.
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> near;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Nameable& item = items_[i];
    // One past the limit, so that only a distance within it is accepted; on a tie the strict
    // comparison below keeps the earlier form, the plain name first.
    std::size_t best = limit + 1;
    std::string_view bestForm;
    for (std::string_view form : std::initializer_list<std::string_view>{
             item.name, item.qualifiedName, item.label, item.id}) {
      if (form.empty()) continue;
      const std::size_t distance = EditDistance(typed, form, limit);
      if (distance < best) {
        best = distance;
        bestForm = form;
      }
    }
    if (best > limit) continue;
    // A plain name or qualified name that other items share would not be found again.
    const bool shared = (bestForm == item.name && !Unique(names_, bestForm)) ||
                        (bestForm == item.qualifiedName && !Unique(qualifiedNames_, bestForm));
    near.emplace_back(best, i, shared ? Typable(i) : std::string(bestForm));
  }
  // Orders by distance, then position: (1, 5) comes before (2, 0).
  std::sort(near.begin(), near.end());
  std::vector<std::string> suggestions;
  for (const auto& [distance, item, shown] : near) {
    if (suggestions.size() == most) break;
    // Two items can show the same text, such as a common label; it takes up one place of most.
    if (std::find(suggestions.begin(), suggestions.end(), shown) == suggestions.end())
      suggestions.push_back(shown);
  }
  return suggestions;
}

}  // namespace cli
