// Work shared among threads for the moments a reader may use every core: each part of a whole
// that its threads do side by side.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace model_tool {

// Runs part(0) ... part(count - 1), each but the first by a thread of its own, and returns once
// all are done; a part whose thread cannot start runs in the calling thread.
template <typename Part>
void InParallel(std::size_t count, const Part& part) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (std::size_t p = 1; p < count; ++p) {
    try {
      threads.emplace_back(part, p);
    } catch (const std::system_error&) {
      part(p);
    }
  }
  part(0);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace model_tool
