// A map from text keys to text items that keeps the order in which entries were added, with
// exact (byte for byte) key comparison. Adding a key twice is refused.
//
// Keys and items are views of texts kept in a TextStore: the dictionary's own, or one that
// several dictionaries share, so that a text two of them hold (the use-case index keeps
// each label as an item of one dictionary and a key of the other) is kept once, with no heap
// allocation of its own: listing a large model writes far less fresh memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "report/text_store.h"

namespace report {

class OrderedDictionary {
 public:
  // A dictionary with a store of its own, made when the first entry is added: many of those a
  // report makes stay empty.
  OrderedDictionary() = default;
  // A dictionary that keeps its texts in texts, which other dictionaries may share.
  explicit OrderedDictionary(std::shared_ptr<TextStore> texts) : texts_(std::move(texts)) {}

  // A key looked up once: its item (absent when the key is) and its hash, so that a caller who
  // checks other things before adding the key does not hash it a second time.
  class Lookup {
   public:
    bool Found() const { return item_ != nullptr; }
    // The item under the key (empty when not Found()); valid until the next Add.
    std::string_view Item() const { return item_ ? *item_ : std::string_view(); }

   private:
    friend class OrderedDictionary;
    Lookup(std::uint32_t hash, const std::string_view* item) : hash_(hash), item_(item) {}
    std::uint32_t hash_;
    const std::string_view* item_;
  };

  Lookup Look(std::string_view key) const;
  bool Exists(std::string_view key) const { return Look(key).Found(); }

  // Adds key with item, copying both into the store; returns false, changing nothing, when key
  // is already present. lookup, when given, is Look(key) on this dictionary.
  bool Add(std::string_view key, std::string_view item) { return Add(Look(key), key, item); }
  bool Add(const Lookup& lookup, std::string_view key, std::string_view item);
  // The same for texts already kept in this dictionary's store: nothing is copied.
  bool Add(const Lookup& lookup, const TextStore::Kept& key, const TextStore::Kept& item);

  // The texts' store, for keeping a text that is to go into this and other dictionaries.
  TextStore& Texts();
  // All items in the order of adding; the views live as long as the store.
  const std::vector<std::string_view>& Items() const { return items_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // Up to this many entries the keys are compared one by one and no table is made: a report
  // makes a few small dictionaries for every use case and participant.
  static constexpr std::size_t kListedOnly = 8;
  struct Slot {
    std::uint32_t entry = kNone;
    std::uint32_t hash = 0;
  };
  static std::uint32_t Hash(std::string_view key);
  std::uint32_t Find(std::string_view key, std::uint32_t hash) const;
  bool Insert(std::uint32_t hash, std::string_view key, std::string_view item);
  void Grow();
  // Places the entry in the table, which has room.
  void Place(std::uint32_t hash, std::uint32_t entry);

  std::shared_ptr<TextStore> texts_;
  std::vector<std::string_view> keys_;
  std::vector<std::string_view> items_;
  // Open addressing over the entries, a power of two in size and at most three quarters full: a
  // look-up touches a run of neighbouring slots and the key it compares with, which matters with
  // a million entries; a fuller table writes less fresh memory as it grows. Empty while the
  // dictionary holds no more than kListedOnly entries.
  std::vector<Slot> slots_;
};

}  // namespace report
