// Hash tables keyed by texts, as the XMI reader keeps its ids and names. Abseil's own hash is
// asked for explicitly: for std::string_view keys its tables would fall back to std::hash, which
// is slower on the ids of a large model.
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>
#include <absl/strings/string_view.h>

#include <cstddef>
#include <string_view>

namespace model_tool {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return absl::Hash<absl::string_view>{}(absl::string_view(text.data(), text.size()));
  }
};

template <typename Value>
using TextMap = absl::flat_hash_map<std::string_view, Value, TextHash>;
using TextSet = absl::flat_hash_set<std::string_view, TextHash>;

}  // namespace model_tool
