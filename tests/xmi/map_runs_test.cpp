// Runs mapped side by side into logs: the logs are made good in the runs' order, each once its run
// has ended, whether making good waits for every run or goes on while later runs are mapped; a run
// that fails stops making good there, and its failure comes out of the call.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model_tool/formats/xmi/graph_log.h"

namespace {

using model_tool::GraphLog;
using model_tool::MakingGood;

TEST(MapRunsInOrder, MakesEachLogGoodInOrderOnceItsRunHasEndedAndStopsAtARunThatFails) {
  constexpr std::size_t kRuns = 300;
  model_tool::Crew crew(8);
  struct Case {
    MakingGood when;
    std::set<std::size_t> failing;
  };
  for (const Case& c :
       {Case{MakingGood::kOnceAllAreMapped, {}}, Case{MakingGood::kWhileMapping, {}},
        Case{MakingGood::kOnceAllAreMapped, {37, 90}}, Case{MakingGood::kWhileMapping, {37, 90}},
        Case{MakingGood::kWhileMapping, {0}}, Case{MakingGood::kWhileMapping, {kRuns - 1}}}) {
    const bool whileMapping = c.when == MakingGood::kWhileMapping;
    SCOPED_TRACE(testing::Message() << (whileMapping ? "while mapping" : "once all are mapped")
                                    << ", " << c.failing.size() << " failing");
    std::vector<GraphLog> logs(kRuns);
    std::vector<std::atomic<bool>> mapped(kRuns);
    std::vector<std::size_t> madeGood;
    std::string thrown;
    try {
      model_tool::MapRunsInOrder(
          &crew, logs,
          [&](std::size_t run, GraphLog& log) {
            log.Note("run", std::to_string(run), "");
            // Uneven runs, so that later ones often end first.
            volatile std::size_t spin = 0;
            for (std::size_t i = 0; i < (run % 7) * 2000; ++i) spin = spin + i;
            if (c.failing.contains(run)) throw std::runtime_error("run " + std::to_string(run));
            mapped[run] = true;
          },
          [&](const GraphLog& log) {
            const auto run = static_cast<std::size_t>(&log - logs.data());
            EXPECT_TRUE(mapped[run]) << run;
            madeGood.push_back(run);
          },
          c.when);
    } catch (const std::runtime_error& error) {
      thrown = error.what();
    }
    std::vector<std::size_t> expected;
    for (std::size_t run = 0; run < kRuns && !c.failing.contains(run); ++run)
      expected.push_back(run);
    if (c.failing.empty()) {
      EXPECT_EQ(thrown, "");
      EXPECT_EQ(madeGood, expected);
    } else if (whileMapping) {
      // Every log before the first failing run is made good, and that run's failure is thrown.
      EXPECT_EQ(thrown, "run " + std::to_string(*c.failing.begin()));
      EXPECT_EQ(madeGood, expected);
    } else {
      EXPECT_TRUE(thrown == "run 37" || thrown == "run 90") << thrown;
      EXPECT_TRUE(madeGood.empty());
    }
  }
}

}  // namespace
