#include "model_tool/graph/text_arena.h"

#include <cstring>

namespace model_tool {

std::string_view TextArena::Keep(std::string_view text) {
  if (text.empty()) return {};
  // A text too long for a block's remainder gets a block of its own when it is large, so that
  // one long text does not waste the rest of a fresh block.
  if (text.size() > left_) {
    if (text.size() > kBlockBytes / 4) {
      auto& block = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size()));
      std::memcpy(block.get(), text.data(), text.size());
      return {block.get(), text.size()};
    }
    free_ = blocks_
                .emplace_back(supply_ ? supply_->Take()
                                      : std::make_unique_for_overwrite<char[]>(kBlockBytes))
                .get();
    left_ = kBlockBytes;
  }
  char* const at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {at, text.size()};
}

}  // namespace model_tool
