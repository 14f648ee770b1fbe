// Where a model graph keeps its texts (ids, names, type names): copies packed into large blocks,
// so that a million short names cost their bytes and not a heap allocation each. Blocks never
// move, so a view into the arena stays valid for the arena's life, also when it is moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "model_tool/graph/chunk_supply.h"

namespace model_tool {

class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;
  // Views into one arena must not be taken for views into another: no copies.
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // A copy of text that lives as long as the arena.
  std::string_view Keep(std::string_view text);

  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  // Fresh blocks are taken from supply, whose blocks are of kBlockBytes, while it is set; null
  // makes them here again.
  void SupplyFrom(ChunkSupply<char>* supply) { supply_ = supply; }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  ChunkSupply<char>* supply_ = nullptr;
  char* free_ = nullptr;  // the unused end of the newest small-text block
  std::size_t left_ = 0;
};

// A text kept by a graph. Short texts (most ids and names) are held inside the object itself,
// so that reading an element's id or name touches only the element's record and not a second
// place in memory; longer ones are views into the graph's arena. Only the graph makes one, from
// a text it has copied, so no element can be left pointing at a temporary string.
// A view of a short text points into the object, so it is valid while the object stays where it
// is: element records, references and type names never move.
class StoredText {
 public:
  StoredText() = default;

  operator std::string_view() const { return View(); }  // NOLINT: reads like the text it is
  std::string_view View() const {
    if (IsInline()) return {bytes_, static_cast<std::size_t>(bytes_[kTagAt])};
    const char* data;
    std::uint32_t size;
    std::memcpy(&data, bytes_, sizeof data);
    std::memcpy(&size, bytes_ + sizeof data, sizeof size);
    return {data, size};
  }
  bool empty() const { return View().empty(); }
  std::size_t size() const { return View().size(); }
  bool starts_with(std::string_view prefix) const { return View().starts_with(prefix); }
  bool starts_with(char c) const { return View().starts_with(c); }
  friend bool operator==(const StoredText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const StoredText& a, const StoredText& b) { return a.View() == b.View(); }
  friend std::ostream& operator<<(std::ostream& out, const StoredText& text) {
    return out << text.View();
  }

 private:
  friend class ModelGraph;
  static constexpr std::size_t kInlineBytes = 15;
  static constexpr std::size_t kTagAt = 15;  // the length of an inline text, or kArena
  static constexpr char kArena = static_cast<char>(0x7F);

  // text, copied into the object when it is short and into arena otherwise.
  static StoredText Of(std::string_view text, TextArena& arena) {
    StoredText stored;
    if (text.size() <= kInlineBytes) {
      if (!text.empty()) std::memcpy(stored.bytes_, text.data(), text.size());
      stored.bytes_[kTagAt] = static_cast<char>(text.size());
      return stored;
    }
    // Model files are limited far below this; a text of 4 GiB or more cannot come from one.
    if (text.size() > UINT32_MAX) throw std::length_error("a text of 4 GiB or more");
    const std::string_view kept = arena.Keep(text);
    const char* data = kept.data();
    const auto size = static_cast<std::uint32_t>(kept.size());
    std::memcpy(stored.bytes_, &data, sizeof data);
    std::memcpy(stored.bytes_ + sizeof data, &size, sizeof size);
    stored.bytes_[kTagAt] = kArena;
    return stored;
  }
  bool IsInline() const { return bytes_[kTagAt] != kArena; }

  // Four-byte aligned, as the records around it: the pointer is read and written by memcpy.
  alignas(4) char bytes_[16] = {};
};

}  // namespace model_tool
