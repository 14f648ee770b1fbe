// A map from text keys to text items that keeps the order in which entries were added, with
// exact (byte for byte) key comparison. Adding a key twice is refused.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace report {

class OrderedDictionary {
 public:
  // Adds key with item; returns false, changing nothing, when key is already present.
  bool Add(std::string key, std::string item);
  bool Exists(std::string_view key) const { return index_.contains(std::string(key)); }
  // The item stored under key, or nullptr when key is absent.
  const std::string* Item(std::string_view key) const;
  // All items in the order of adding.
  const std::vector<std::string>& Items() const { return items_; }
  std::size_t Count() const { return items_.size(); }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::string> items_;
};

}  // namespace report
