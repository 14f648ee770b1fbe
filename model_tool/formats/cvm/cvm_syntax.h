// The vocabulary of the .cvm format that both of its readers share: the child tags of an
// <element> and how kinds are written.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "model_tool/graph/model_graph.h"

namespace model_tool::cvm {

struct ListTag {
  std::string_view tag;
  ListKind kind;
};
inline constexpr std::array<ListTag, kListKindCount> kListTags = {{
    {"ownedElements", ListKind::OwnedElements},
    {"packages", ListKind::Packages},
    {"behaviours", ListKind::Behaviours},
    {"operations", ListKind::Operations},
    {"roles", ListKind::Roles},
    {"interactions", ListKind::Interactions},
    {"lanes", ListKind::Lanes},
    {"nodes", ListKind::Nodes},
    {"steps", ListKind::Steps},
    {"messages", ListKind::Messages},
    {"parameters", ListKind::Parameters},
}};
inline constexpr std::array<std::string_view, kRefKindCount> kRefTags = {"base", "subject", "call"};
inline constexpr std::string_view kActionTag = "action";

// Child slots of an <element>: the lists, then the references, then <action>.
inline constexpr int kActionSlot = kListKindCount + kRefKindCount;
inline constexpr int kChildSlotCount = kActionSlot + 1;

// Equality of two names (of tags and attributes), compared in line: for a few bytes far cheaper
// than a call to memcmp, and names are compared for every tag of a file.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i + 4 <= a.size(); i += 4) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::memcpy(&x, a.data() + i, 4);
    std::memcpy(&y, b.data() + i, 4);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The slot of a child tag of <element>, or -1 for a tag that has none. The tags are told apart
// by their first letter first: this runs for every child tag of a file.
inline int ChildSlot(std::string_view tag) {
  struct Candidates {
    std::array<std::int8_t, 2> slots{-1, -1};
  };
  static constexpr std::array<Candidates, 26> kByFirstLetter = [] {
    std::array<Candidates, 26> table{};
    auto add = [&table](std::string_view name, int slot) {
      Candidates& entry = table[static_cast<std::size_t>(name[0] - 'a')];
      if (entry.slots[1] >= 0) throw "more than two child tags begin with one letter";
      entry.slots[entry.slots[0] < 0 ? 0 : 1] = static_cast<std::int8_t>(slot);
    };
    for (int i = 0; i < kListKindCount; ++i) add(kListTags[i].tag, i);
    for (int i = 0; i < kRefKindCount; ++i) add(kRefTags[i], kListKindCount + i);
    add(kActionTag, kActionSlot);
    return table;
  }();
  auto nameOf = [](int slot) {
    if (slot < kListKindCount) return kListTags[slot].tag;
    if (slot < kActionSlot) return kRefTags[slot - kListKindCount];
    return kActionTag;
  };
  if (tag.empty() || tag[0] < 'a' || tag[0] > 'z') return -1;
  for (const int slot : kByFirstLetter[static_cast<std::size_t>(tag[0] - 'a')].slots)
    if (slot >= 0 && SameName(nameOf(slot), tag)) return slot;
  return -1;
}

// A kind: a 32-bit signed integer in decimal, an optional sign ('+' or '-') and at least one
// digit, nothing around it.
inline std::optional<std::int32_t> ParseKind(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace model_tool::cvm
