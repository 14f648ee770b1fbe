// Where a model graph keeps its texts (ids, names, type names): copies packed into large blocks,
// so that a million short names cost their bytes and not a heap allocation each. Blocks never
// move, so a view into the arena stays valid for the arena's life, also when it is moved.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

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

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the newest small-text block
  std::size_t left_ = 0;
};

// A text kept in a graph's arena. Only the graph makes one from a text it has copied, so no
// element can be left pointing at a temporary string; reading it is reading a string_view.
class StoredText {
 public:
  StoredText() = default;

  operator std::string_view() const { return view_; }  // NOLINT: reads like the text it is
  std::string_view View() const { return view_; }
  bool empty() const { return view_.empty(); }
  std::size_t size() const { return view_.size(); }
  bool starts_with(std::string_view prefix) const { return view_.starts_with(prefix); }
  bool starts_with(char c) const { return view_.starts_with(c); }
  friend bool operator==(const StoredText& a, std::string_view b) { return a.view_ == b; }
  friend bool operator==(const StoredText& a, const StoredText& b) { return a.view_ == b.view_; }
  friend std::ostream& operator<<(std::ostream& out, const StoredText& text) {
    return out << text.view_;
  }

 private:
  friend class ModelGraph;
  explicit StoredText(std::string_view kept) : view_(kept) {}

  std::string_view view_;
};

}  // namespace model_tool
