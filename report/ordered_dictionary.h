// A map from text keys to text items that keeps the order in which entries were added, with
// exact (byte for byte) key comparison. Adding a key twice is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

class OrderedDictionary {
 public:
  // Adds key with item; returns false, changing nothing, when key is already present.
  bool Add(std::string key, std::string item);
  bool Exists(std::string_view key) const { return Find(key) != kNone; }
  // The item stored under key, or nullptr when key is absent.
  const std::string* Item(std::string_view key) const;
  // All items in the order of adding.
  const std::vector<std::string>& Items() const { return items_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Slot {
    std::uint32_t entry = kNone;
    std::uint32_t hash = 0;
  };
  static std::uint32_t Hash(std::string_view key);
  std::uint32_t Find(std::string_view key) const;
  void Grow();

  std::vector<std::string> keys_;
  std::vector<std::string> items_;
  // Open addressing over the entries, a power of two in size and at most half full: a look-up
  // touches one slot array and the key it compares with, which matters with a million entries.
  std::vector<Slot> slots_;
};

}  // namespace report
