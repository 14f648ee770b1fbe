// Texts kept for as long as their store lives: copies packed into large buffers, so that a short
// text costs its bytes rather than a heap allocation of its own, and a view of a kept text stays
// valid however many more are kept. The use-case index and the buffer window keep their labels
// here: a large model lists tens of thousands of them.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <string_view>

namespace report {

class TextStore {
 public:
  // A text kept in one store. Only the store makes one, so whoever takes it without a copy
  // cannot be left holding a view of a temporary.
  class Kept {
   public:
    std::string_view View() const { return view_; }

   private:
    friend class TextStore;
    Kept(std::string_view view, const TextStore* store) : view_(view), store_(store) {}
    std::string_view view_;
    const TextStore* store_;
  };

  // A copy of text that lives as long as the store.
  Kept Keep(std::string_view text);
  bool Holds(const Kept& text) const { return text.store_ == this; }

 private:
  // The first texts go into the store itself: most stores a report makes keep a few short ones.
  alignas(std::max_align_t) std::byte first_[256];
  std::pmr::monotonic_buffer_resource buffers_{first_, sizeof first_};
};

}  // namespace report
