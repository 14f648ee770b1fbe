#include "model_tool/object_pool.h"

namespace model_tool {

void* ObjectPool::Allocate(std::size_t bytes) {
  if (bytes > kBlockBytes) return ::operator new(bytes);
  if (!free_) {
    // Blocks are carved from chunks that are aligned for any object, as operator new is.
    auto& chunk = chunks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(kBlockBytes * kBlocksPerChunk));
    for (std::size_t b = kBlocksPerChunk; b-- > 0;)
      free_ = ::new (chunk.get() + b * kBlockBytes) FreeBlock{free_};
  }
  FreeBlock* block = free_;
  free_ = block->next;
  ++out_;
  return block;
}

void ObjectPool::Deallocate(void* block, std::size_t bytes) noexcept {
  if (bytes > kBlockBytes) {
    ::operator delete(block);
    return;
  }
  free_ = ::new (block) FreeBlock{free_};
  if (--out_ == 0 && released_) delete this;
}

void ObjectPool::Release() noexcept {
  released_ = true;
  if (out_ == 0) delete this;
}

}  // namespace model_tool
