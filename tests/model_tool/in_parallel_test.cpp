// Work in parts side by side: every part runs once, and what a part throws comes out of the call
// once every part has ended, so that no thread outlives it; a crew of threads does the same round
// after round.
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

// A crew runs round after round on the same threads: each round runs every part once, a part's
// failure comes out of its round, and the next round runs as the first.
TEST(Crew, RunsEveryPartOnceARoundAndThrowsWhatAPartOfTheRoundThrows) {
  model_tool::Crew crew(8);
  ASSERT_GE(crew.Parts(), 1U);
  std::vector<std::atomic<int>> runs(crew.Parts());
  for (int round = 1; round <= 200; ++round) {
    std::string thrown;
    try {
      crew.Run([&](std::size_t part) {
        ++runs[part];
        if (round % 50 == 0 && part == crew.Parts() - 1) throw std::runtime_error("round");
      });
    } catch (const std::runtime_error& error) {
      thrown = error.what();
    }
    for (std::size_t part = 0; part < crew.Parts(); ++part) ASSERT_EQ(runs[part], round) << part;
    EXPECT_EQ(thrown, round % 50 == 0 ? "round" : "") << round;
  }
}

}  // namespace
