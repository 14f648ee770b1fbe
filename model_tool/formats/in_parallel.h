// Work shared among threads for the moments a reader may use every core: each part of a whole
// that its threads do side by side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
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

}  // namespace model_tool
