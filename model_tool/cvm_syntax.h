// The vocabulary of the .cvm format that both of its readers share: the child tags of an
// <element> and how kinds are written.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model_tool/model_graph.h"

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

// The slot of a child tag of <element>, or -1 for a tag that has none.
inline int ChildSlot(std::string_view tag) {
  for (int i = 0; i < kListKindCount; ++i)
    if (kListTags[i].tag == tag) return i;
  for (int i = 0; i < kRefKindCount; ++i)
    if (kRefTags[i] == tag) return kListKindCount + i;
  if (tag == kActionTag) return kActionSlot;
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
