// Work in parts side by side: every part runs once, and what a part throws comes out of the call
// once every part has ended, so that no thread outlives it.
#include "model_tool/formats/in_parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(InParallel, RunsEveryPartOnceAndThrowsWhatAPartThrowsOnceAllHaveEnded) {
  constexpr std::size_t kParts = 8;
  for (const std::optional<std::size_t> failing :
       {std::optional<std::size_t>(), std::optional<std::size_t>(0),
        std::optional<std::size_t>(5)}) {
    std::vector<std::atomic<int>> runs(kParts);
    std::string thrown;
    try {
      model_tool::InParallel(kParts, [&](std::size_t part) {
        ++runs[part];
        if (failing && part == *failing) throw std::runtime_error("part " + std::to_string(part));
      });
    } catch (const std::runtime_error& error) {
      thrown = error.what();
    }
    for (std::size_t part = 0; part < kParts; ++part) EXPECT_EQ(runs[part], 1) << part;
    EXPECT_EQ(thrown, failing ? "part " + std::to_string(*failing) : "");
  }
}

}  // namespace
