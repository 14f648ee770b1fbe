// Fresh blocks of storage made ready on a thread of their own: a thread that adds a million
// elements would otherwise wait on the kernel for every fresh page it writes first (a fifth of
// the time of making a large file's graph). The supply keeps a few blocks made, their pages
// written already; a block asked for when none is ready is made on the spot.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace model_tool {

template <class T>
class ChunkSupply {
 public:
  // Blocks of size value-initialised Ts, which writes every page of them.
  explicit ChunkSupply(std::size_t size)
      : size_(size), maker_([this](std::stop_token stop) { MakeAhead(stop); }) {}
  ChunkSupply(const ChunkSupply&) = delete;
  ChunkSupply& operator=(const ChunkSupply&) = delete;

  std::size_t Size() const { return size_; }

  std::unique_ptr<T[]> Take() {
    {
      std::lock_guard lock(mutex_);
      if (!ready_.empty()) {
        std::unique_ptr<T[]> block = std::move(ready_.back());
        ready_.pop_back();
        ready_changed_.notify_all();
        return block;
      }
    }
    return std::make_unique<T[]>(size_);
  }

 private:
  // Enough to cover the time one block takes to make while the one before is written.
  static constexpr std::size_t kAhead = 2;

  void MakeAhead(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
      if (ready_.size() >= kAhead) {
        ready_changed_.wait(lock, stop, [&] { return ready_.size() < kAhead; });
        continue;
      }
      lock.unlock();
      std::unique_ptr<T[]> block = std::make_unique<T[]>(size_);
      lock.lock();
      ready_.push_back(std::move(block));
    }
  }

  const std::size_t size_;
  std::mutex mutex_;
  std::condition_variable_any ready_changed_;
  std::vector<std::unique_ptr<T[]>> ready_;
  std::jthread maker_;  // last: it is stopped and joined before the members it uses go
};

}  // namespace model_tool
