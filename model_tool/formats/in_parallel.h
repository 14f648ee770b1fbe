// Work shared among threads for the moments a reader may use every core: each part of a whole
// that its threads do side by side.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace model_tool {

// Runs part(0) ... part(count - 1), each but the first by a thread of its own, and returns once
// all are done; a part whose thread cannot start runs in the calling thread. What a part throws
// (running out of memory, say) is thrown here once every part has ended, the first part's first.
template <typename Part>
void InParallel(std::size_t count, const Part& part) {
  std::vector<std::exception_ptr> failures(count);
  const auto run = [&part, &failures](std::size_t p) {
    try {
      part(p);
    } catch (...) {
      failures[p] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (std::size_t p = 1; p < count; ++p) {
    try {
      threads.emplace_back(run, p);
    } catch (const std::system_error&) {
      run(p);
    }
  }
  run(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

// Runs range(part, begin, end) over [0, count) cut into parts runs of about one size, side by side
// as InParallel runs its parts.
template <typename Range>
void InParallelRuns(std::size_t count, std::size_t parts, const Range& range) {
  const std::size_t share = (count + parts - 1) / parts;
  InParallel(parts, [&](std::size_t part) {
    const std::size_t begin = std::min(count, part * share);
    range(part, begin, std::min(count, begin + share));
  });
}

// The items for which keep(item) holds, in their order; told in parts runs side by side, for many
// items each a miss of the caches.
template <typename T, typename Keep>
std::vector<T> KeptInParts(const std::vector<T>& items, std::size_t parts, const Keep& keep) {
  std::vector<char> kept(items.size());
  InParallelRuns(items.size(), parts, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) kept[i] = keep(items[i]) ? 1 : 0;
  });
  std::vector<T> out;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (kept[i]) out.push_back(items[i]);
  return out;
}

// Threads kept for work done side by side again and again, as a walk does batch after batch: each
// Run is InParallel's, on threads that wait between runs rather than start for each one.
class Crew {
 public:
  // parts - 1 threads besides the caller; fewer if they cannot start.
  explicit Crew(std::size_t parts) {
    for (std::size_t p = 1; p < parts; ++p) {
      try {
        threads_.emplace_back([this, p] { Serve(p); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  ~Crew() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // Runs part(0) ... part(Parts() - 1), the first in the calling thread, and returns once all are
  // done; throws what a part threw, the first part's first.
  void Run(const std::function<void(std::size_t)>& part) {
    std::vector<std::exception_ptr> failures(Parts());
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      part_ = &part;
      failures_ = &failures;
      running_ = threads_.size();
      ++round_;
    }
    start_.notify_all();
    RunPart(0, part, failures);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    part_ = nullptr;
    for (const std::exception_ptr& failure : failures)
      if (failure) std::rethrow_exception(failure);
  }
  std::size_t Parts() const { return threads_.size() + 1; }

 private:
  static void RunPart(std::size_t p, const std::function<void(std::size_t)>& part,
                      std::vector<std::exception_ptr>& failures) {
    try {
      part(p);
    } catch (...) {
      failures[p] = std::current_exception();
    }
  }
  void Serve(std::size_t p) {
    std::size_t served = 0;
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return closing_ || round_ != served; });
      if (closing_) return;
      served = round_;
      const std::function<void(std::size_t)>& part = *part_;
      std::vector<std::exception_ptr>& failures = *failures_;
      lock.unlock();
      RunPart(p, part, failures);
      lock.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  const std::function<void(std::size_t)>* part_ = nullptr;
  std::vector<std::exception_ptr>* failures_ = nullptr;
  std::size_t running_ = 0;
  std::size_t round_ = 0;
  bool closing_ = false;
};

}  // namespace model_tool
