#include "model_tool/graph/id_index.h"

#include <array>

namespace model_tool {

std::uint32_t IdIndex::Hash(std::string_view id) {
  const std::size_t full = std::hash<std::string_view>{}(id);
  return static_cast<std::uint32_t>(full ^ (full >> 32));
}

void IdIndex::Build(std::uint32_t count, const IdOf& idOf) {
  std::size_t capacity = 16;
  while (capacity < static_cast<std::size_t>(count) * 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
  duplicates_.clear();
  const std::size_t mask = capacity - 1;
  // A table of a million ids is far larger than the cache, and each insertion lands in a random
  // slot: the hashes of the next elements are computed ahead and their slots fetched early, so
  // that the wait for memory overlaps the work of the elements before them.
  constexpr std::uint32_t kAhead = 16;
  std::array<std::uint32_t, kAhead> ahead{};
  auto hashAhead = [&](std::uint32_t element) {
    const std::uint32_t hash = Hash(idOf(element));
    ahead[element % kAhead] = hash;
    __builtin_prefetch(&slots_[hash & mask], 1);
  };
  for (std::uint32_t element = 0; element < count && element < kAhead; ++element)
    hashAhead(element);
  for (std::uint32_t element = 0; element < count; ++element) {
    const std::uint32_t hash = ahead[element % kAhead];
    if (element + kAhead < count) hashAhead(element + kAhead);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.element == kEmpty) {
        slot = Slot{element, hash};
        break;
      }
      if (slot.hash == hash && idOf(slot.element) == idOf(element)) {
        duplicates_.emplace_back(slot.element, element);
        break;
      }
    }
  }
}

std::optional<std::uint32_t> IdIndex::Find(std::string_view id, const IdOf& idOf) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t hash = Hash(id);
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.element == kEmpty) return std::nullopt;
    if (slot.hash == hash && idOf(slot.element) == id) return slot.element;
  }
}

}  // namespace model_tool
