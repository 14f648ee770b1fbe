// A sequence that grows at its end in chunks of a fixed power-of-two size: elements never move,
// so a reference to one stays valid while others are added, and growing never copies what is
// there. Finding an element is a shift and a mask, where a std::deque of large elements divides
// and keeps only a few of them per block.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "model_tool/graph/chunk_supply.h"

namespace model_tool {

template <class T, std::size_t kChunkBits = 12>
class ChunkedVector {
 public:
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t index) {
    return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
  }
  const T& operator[](std::size_t index) const {
    return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
  }

  // Adds a value-initialised element and gives it.
  T& emplace_back() {
    if ((size_ & (kChunkSize - 1)) == 0)
      chunks_.push_back(supply_ ? supply_->Take() : std::make_unique<T[]>(kChunkSize));
    return (*this)[size_++];
  }

  // Fresh chunks are taken from supply, whose blocks are of kChunkSize, while it is set; null
  // makes them here again.
  void SupplyFrom(ChunkSupply<T>* supply) { supply_ = supply; }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  ChunkSupply<T>* supply_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace model_tool
