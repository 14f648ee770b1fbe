#include "report/ordered_dictionary.h"

#include <functional>

namespace report {

std::uint32_t OrderedDictionary::Hash(std::string_view key) {
  const std::size_t full = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(full ^ (full >> 32));
}

std::uint32_t OrderedDictionary::Find(std::string_view key) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t hash = Hash(key);
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == kNone) return kNone;
    if (slot.hash == hash && keys_[slot.entry] == key) return slot.entry;
  }
}

void OrderedDictionary::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == kNone) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].entry != kNone) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

bool OrderedDictionary::Add(std::string key, std::string item) {
  if (Find(key) != kNone) return false;
  if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = Hash(key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].entry != kNone) at = (at + 1) & mask;
  slots_[at] = Slot{static_cast<std::uint32_t>(keys_.size()), hash};
  keys_.push_back(std::move(key));
  items_.push_back(std::move(item));
  return true;
}

const std::string* OrderedDictionary::Item(std::string_view key) const {
  const std::uint32_t entry = Find(key);
  return entry == kNone ? nullptr : &items_[entry];
}

}  // namespace report
