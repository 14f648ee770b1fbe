// Memory for the objects a model hands out one per request (its elements' objects): blocks of
// one size, reused last-freed-first so that the few alive at a time stay in cache. A model of a
// million elements then holds objects only for what its caller still refers to, instead of one
// for every element it ever touched.
//
// Like the model it serves, a pool is used from one thread. It outlives its owner as long as a
// block is still out: the last object of a model is freed after the model itself is gone.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace model_tool {

class ObjectPool {
 public:
  static constexpr std::size_t kBlockBytes = 256;

  // The owner gives the pool up through Release, never by delete.
  static ObjectPool* Create() { return new ObjectPool(); }
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  void* Allocate(std::size_t bytes);
  void Deallocate(void* block, std::size_t bytes) noexcept;
  // The owner lets go; the pool goes once no block is out.
  void Release() noexcept;

 private:
  ObjectPool() = default;
  ~ObjectPool() = default;

  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr std::size_t kBlocksPerChunk = 256;

  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  FreeBlock* free_ = nullptr;
  std::size_t out_ = 0;
  bool released_ = false;
};

// A standard allocator over a pool, for std::allocate_shared; objects larger than a block come
// from the global heap.
template <class T>
class PoolAllocator {
 public:
  using value_type = T;
  explicit PoolAllocator(ObjectPool* pool) noexcept : pool_(pool) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.Pool()) {}  // NOLINT

  T* allocate(std::size_t n) { return static_cast<T*>(pool_->Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { pool_->Deallocate(p, n * sizeof(T)); }
  ObjectPool* Pool() const noexcept { return pool_; }
  template <class U>
  bool operator==(const PoolAllocator<U>& other) const noexcept {
    return pool_ == other.Pool();
  }

 private:
  ObjectPool* pool_;
};

}  // namespace model_tool
