/*
 * Keeps keys and items in two parallel vectors in the order of adding, and finds a key by its
 * entry number. A short dictionary is searched linearly; past kListedOnly entries a hash table of
 * entry numbers takes over. Look hashes the key once and Add reuses that hash through the Lookup.
 * The vectors hold only views, so their characters must stay alive in the text store.
 */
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
  if (slots_.empty()) {
    for (std::size_t entry = 0; entry < keys_.size(); ++entry)
      if (keys_[entry] == key) return static_cast<std::uint32_t>(entry);
    return kNone;
  }
  const std::size_t mask = slots_.size() - 1;
  // Ends at a free slot, which Insert guarantees by keeping the table at most three quarters full.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == kNone) return kNone;
    if (slot.hash == hash && keys_[slot.entry] == key) return slot.entry;
  }
}

void OrderedDictionary::Place(std::uint32_t hash, std::uint32_t entry) {
  // Masking works as a remainder because the size is a power of two: 32, then doubled.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].entry != kNone) at = (at + 1) & mask;
  slots_[at] = Slot{entry, hash};
}

void OrderedDictionary::Grow() {
  if (slots_.empty()) {
    // The first table, over the entries listed so far.
    slots_.assign(32, Slot{});
    for (std::size_t entry = 0; entry < keys_.size(); ++entry)
      Place(Hash(keys_[entry]), static_cast<std::uint32_t>(entry));
    return;
  }
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  // The stored hashes are reused, so no key is hashed again.
  for (const Slot& slot : old)
    if (slot.entry != kNone) Place(slot.hash, slot.entry);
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
  // Only texts this dictionary's own store holds may be listed without copying; others go through
  // the copying Add.
  if (!texts_ || !texts_->Holds(key) || !texts_->Holds(item))
    return Add(lookup, key.View(), item.View());
  assert(lookup.hash_ == Hash(key.View()));
  if (Find(key.View(), lookup.hash_) != kNone) return false;
  return Insert(lookup.hash_, key.View(), item.View());
}

bool OrderedDictionary::Insert(std::uint32_t hash, std::string_view key, std::string_view item) {
  if (keys_.empty()) {
    keys_.reserve(kListedOnly);
    items_.reserve(kListedOnly);
  }
  const auto entry = static_cast<std::uint32_t>(keys_.size());
  keys_.push_back(key);
  items_.push_back(item);
  if (slots_.empty()) {
    // Grow places the new entry too, as it is already in keys_; placing it again would duplicate
    // it.
    if (keys_.size() > kListedOnly) Grow();  // the first table, with every entry
    return true;
  }
  // With 32 slots the 25th entry doubles the table, as 100 > 96. Grow moves only entries already
  // in slots, so the new one is placed afterwards.
  if (keys_.size() * 4 > slots_.size() * 3) Grow();
  Place(hash, entry);
  return true;
}

}  // namespace report
