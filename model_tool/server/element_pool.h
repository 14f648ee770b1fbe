// The objects a model hands out for its elements, one per request. An element object answers
// every kind of the interface, each through a table pointer of its own, so making one costs far
// more than using it; a model of a million elements is asked for its elements millions of times
// while its caller keeps only a few at once. So an object whose last handle is gone is kept idle
// and given the next request, and the handles' control blocks come from blocks of one size,
// reused last-freed-first so that the few alive at a time stay in cache.
//
// While any handle is out, the pool holds the model: one reference for all of them instead of
// one per handle. Like the model it serves, a pool is used from one thread. It outlives its
// owner as long as a handle is still out: the last handle of a model is let go after the model.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "model_access/tool_object.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool {

class ServedModel;
class StoredElement;

class ElementPool {
 public:
  // The owner gives the pool up through Release, never by delete.
  static ElementPool* Create();
  ElementPool(const ElementPool&) = delete;
  ElementPool& operator=(const ElementPool&) = delete;

  // A handle to an object for the element of model, the pool's owner; it keeps model alive.
  model_access::ObjectPtr Handle(const ServedModel& model, ElementIndex index);
  // The pool's reference to its model: set while a handle is out, else empty.
  const std::shared_ptr<const ServedModel>& Model() const { return model_; }
  // The owner lets go; the pool goes once no handle is out.
  void Release() noexcept;

 private:
  template <class T>
  friend class ControlBlockAllocator;
  struct Recycle {
    ElementPool* pool;
    void operator()(StoredElement* element) const noexcept;
  };

  ElementPool() = default;
  ~ElementPool();
  void* AllocateBlock(std::size_t bytes);
  // The rare steps, out of the way of the common ones.
  [[gnu::cold, gnu::noinline]] void MakeIdleObject();
  [[gnu::cold, gnu::noinline]] void AddChunk();
  void DeallocateBlock(void* block, std::size_t bytes) noexcept;

  static constexpr std::size_t kBlockBytes = 64;
  static constexpr std::size_t kBlocksPerChunk = 1024;
  struct FreeBlock {
    FreeBlock* next;
  };

  std::vector<std::unique_ptr<StoredElement>> made_;
  // Objects with no handle; never more than made_ holds, so adding one does not allocate.
  std::vector<StoredElement*> idle_;
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  FreeBlock* freeBlocks_ = nullptr;
  std::size_t blocksOut_ = 0;
  std::shared_ptr<const ServedModel> model_;
  bool released_ = false;
};

}  // namespace model_tool
