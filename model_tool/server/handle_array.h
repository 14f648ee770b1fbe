// The objects an opened model hands out for its lists or references, made once, all at its
// opening. A large model has a million of them: they are made side by side, each thread making
// (and so first touching) its own run of them.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "model_tool/formats/in_parallel.h"

namespace model_tool {

template <class T>
class HandleArray {
 public:
  HandleArray() = default;
  HandleArray(const HandleArray&) = delete;
  HandleArray& operator=(const HandleArray&) = delete;
  ~HandleArray() {
    std::destroy_n(items_, size_);
    ::operator delete (items_, std::align_val_t{alignof(T)});
  }

  // Makes count objects, the i-th as make(i) gives it, in parts runs side by side (parts 1: in
  // this thread). make must not throw. Called once.
  template <class Make>
  void MakeAll(std::size_t count, std::size_t parts, const Make& make) {
    items_ = static_cast<T*>(::operator new (count * sizeof(T), std::align_val_t{alignof(T)}));
    InParallelRuns(count, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) ::new (static_cast<void*>(items_ + i)) T(make(i));
    });
    size_ = count;
  }

  T& operator[](std::size_t i) { return items_[i]; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  std::size_t size() const { return size_; }

 private:
  T* items_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace model_tool
