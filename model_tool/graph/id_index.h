// The index from element Ids to elements of a finished graph: an open-addressing hash table of
// element indices. Flat, so that a look-up touches one slot array and the one element it
// compares with, which matters on models of a million elements.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace model_tool {

class IdIndex {
 public:
  using IdOf = std::function<std::string_view(std::uint32_t)>;

  // Indexes elements 0..count-1, whose ids idOf gives; the first element of an id wins, and
  // each later one is recorded as (first, later) in element order.
  void Build(std::uint32_t count, const IdOf& idOf);
  std::optional<std::uint32_t> Find(std::string_view id, const IdOf& idOf) const;
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Duplicates() const {
    return duplicates_;
  }

 private:
  struct Slot {
    std::uint32_t element = kEmpty;
    std::uint32_t hash = 0;
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  static std::uint32_t Hash(std::string_view id);

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::vector<std::pair<std::uint32_t, std::uint32_t>> duplicates_;
};

}  // namespace model_tool
