#include "report/ordered_dictionary.h"

#include <cassert>
#include <functional>

namespace report {

TextStore& OrderedDictionary::Texts() {
  if (!texts_) texts_ = std::make_shared<TextStore>();
  return *texts_;
}

std::uint32_t OrderedDictionary::Hash(std::string_view key) {
  const std::size_t full = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(full ^ (full >> 32));
}

OrderedDictionary::Lookup OrderedDictionary::Look(std::string_view key) const {
  const std::uint32_t hash = Hash(key);
  const std::uint32_t entry = Find(key, hash);
  return Lookup(hash, entry == kNone ? nullptr : &items_[entry]);
}

std::uint32_t OrderedDictionary::Find(std::string_view key, std::uint32_t hash) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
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

bool OrderedDictionary::Add(const Lookup& lookup, std::string_view key, std::string_view item) {
  assert(lookup.hash_ == Hash(key));
  // Checked again rather than trusted: a look-up taken before another Add may be out of date.
  if (Find(key, lookup.hash_) != kNone) return false;
  TextStore& texts = Texts();
  return Insert(lookup.hash_, texts.Keep(key).View(), texts.Keep(item).View());
}

bool OrderedDictionary::Add(const Lookup& lookup, const TextStore::Kept& key,
                            const TextStore::Kept& item) {
  if (!texts_ || !texts_->Holds(key) || !texts_->Holds(item))
    return Add(lookup, key.View(), item.View());
  assert(lookup.hash_ == Hash(key.View()));
  if (Find(key.View(), lookup.hash_) != kNone) return false;
  return Insert(lookup.hash_, key.View(), item.View());
}

bool OrderedDictionary::Insert(std::uint32_t hash, std::string_view key, std::string_view item) {
  if ((keys_.size() + 1) * 4 > slots_.size() * 3) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].entry != kNone) at = (at + 1) & mask;
  slots_[at] = Slot{static_cast<std::uint32_t>(keys_.size()), hash};
  keys_.push_back(key);
  items_.push_back(item);
  return true;
}

}  // namespace report
