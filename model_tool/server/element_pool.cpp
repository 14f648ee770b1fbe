// ElementPool: element objects kept idle between requests, and the blocks of their handles.
#include "model_tool/server/element_pool.h"

#include <algorithm>
#include <new>

#include "model_tool/server/served_model.h"
#include "model_tool/server/stored_objects.h"

namespace model_tool {

// A standard allocator over a pool's blocks, for the control blocks of its handles; anything
// larger than a block comes from the global heap.
template <class T>
class ControlBlockAllocator {
 public:
  using value_type = T;
  explicit ControlBlockAllocator(ElementPool* pool) noexcept : pool_(pool) {}
  template <class U>
  ControlBlockAllocator(const ControlBlockAllocator<U>& other) noexcept
      : pool_(other.Pool()) {}  // NOLINT

  T* allocate(std::size_t n) { return static_cast<T*>(pool_->AllocateBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { pool_->DeallocateBlock(p, n * sizeof(T)); }
  ElementPool* Pool() const noexcept { return pool_; }
  template <class U>
  bool operator==(const ControlBlockAllocator<U>& other) const noexcept {
    return pool_ == other.Pool();
  }

 private:
  ElementPool* pool_;
};

ElementPool* ElementPool::Create() { return new ElementPool(); }

ElementPool::~ElementPool() = default;

void ElementPool::MakeIdleObject() {
  // Room for every object made to be idle at once, grown by doubling: a caller may hold a
  // million handles at once (a walk down a million nested packages).
  if (idle_.capacity() < made_.size() + 1)
    idle_.reserve(std::max(2 * idle_.capacity(), made_.size() + 1));
  made_.push_back(std::make_unique<StoredElement>());
  idle_.push_back(made_.back().get());
}

model_access::ObjectPtr ElementPool::Handle(const ServedModel& model, ElementIndex index) {
  if (idle_.empty()) MakeIdleObject();
  // The first handle out takes hold of the model; the last one back lets it go.
  if (blocksOut_ == 0) model_ = model.shared_from_this();
  StoredElement* element = idle_.back();
  idle_.pop_back();
  element->Assign(&model, index);
  try {
    return model_access::ObjectPtr(element, Recycle{this}, ControlBlockAllocator<char>(this));
  } catch (...) {
    // The object is recycled already; with no handle out, the pool must not hold the model.
    if (blocksOut_ == 0) model_.reset();
    throw;
  }
}

void ElementPool::Recycle::operator()(StoredElement* element) const noexcept {
  pool->idle_.push_back(element);
}

void ElementPool::AddChunk() {
  // Blocks are carved from chunks that are aligned for any object, as operator new is.
  auto& chunk = chunks_.emplace_back(
      std::make_unique_for_overwrite<std::byte[]>(kBlockBytes * kBlocksPerChunk));
  for (std::size_t b = kBlocksPerChunk; b-- > 0;)
    freeBlocks_ = ::new (chunk.get() + b * kBlockBytes) FreeBlock{freeBlocks_};
}

void* ElementPool::AllocateBlock(std::size_t bytes) {
  void* block = nullptr;
  if (bytes > kBlockBytes) {
    block = ::operator new(bytes);
  } else {
    if (!freeBlocks_) AddChunk();
    block = freeBlocks_;
    freeBlocks_ = freeBlocks_->next;
  }
  ++blocksOut_;
  return block;
}

void ElementPool::DeallocateBlock(void* block, std::size_t bytes) noexcept {
  if (bytes > kBlockBytes)
    ::operator delete(block);
  else
    freeBlocks_ = ::new (block) FreeBlock{freeBlocks_};
  if (--blocksOut_ > 0) return;
  // The last handle is back: the model may go now, and with it this pool (through Release), so
  // nothing here touches the pool once the model is let go.
  const std::shared_ptr<const ServedModel> model = std::move(model_);
}

void ElementPool::Release() noexcept {
  released_ = true;
  if (blocksOut_ == 0) delete this;
}

}  // namespace model_tool
