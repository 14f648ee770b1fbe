// A graph whose fresh storage is made ready on other threads must come out as one built without:
// every field an element, reference or list was not given keeps its default, over many chunks
// and arena blocks, and with the supply turned on and off while the graph grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_tool/graph/chunk_supply.h"
#include "model_tool/graph/model_graph.h"
#include "tests/support/graph_difference.h"

using model_tool::ChunkSupply;
using model_tool::ElementIndex;
using model_tool::ListKind;
using model_tool::ModelGraph;
using model_tool::RefKind;

namespace {

// Elements enough for several chunks of each table, and texts enough for several arena blocks;
// storageAhead tells, for each tenth of them, whether storage is made ahead meanwhile.
ModelGraph Built(const std::vector<bool>& storageAhead) {
  constexpr int kElements = 30000;
  ModelGraph graph;
  const ElementIndex root = graph.AddElement("Model", "root", "Root", "Root");
  graph.SetRoot(root);
  for (int i = 0; i < kElements; ++i) {
    graph.MakeStorageAhead(storageAhead[static_cast<std::size_t>(i * 10 / kElements)]);
    const std::string n = std::to_string(i);
    const std::string longText(40 + i % 200, static_cast<char>('a' + i % 26));
    const ElementIndex owner = static_cast<ElementIndex>(i / 7);
    const ElementIndex index =
        i % 3 == 0 ? graph.AddElementNamedUnder("Class", "id-" + n, longText + n, owner)
                   : graph.AddElement("Parameter", "an-id-long-enough-" + n, "p" + n, "Q::p" + n);
    if (i % 5 == 0) graph.SetTypeName(index, longText);
    if (i % 4 == 0) graph.SetRef(index, RefKind::Call, i % 3, longText, "target-" + n);
    if (i % 6 == 0) graph.AppendItem(owner, ListKind::OwnedElements, index);
    if (i % 11 == 0) graph.TouchList(index, ListKind::Operations);
  }
  graph.MakeStorageAhead(false);
  graph.Finish();
  return graph;
}

}  // namespace

TEST(GraphStorageAhead, BuildsTheGraphBuiltWithout) {
  const ModelGraph without = Built(std::vector<bool>(10, false));
  const std::vector<std::vector<bool>> ways = {
      std::vector<bool>(10, true),
      {true, false, true, true, false, false, true, false, true, false},
      {false, false, false, false, false, false, false, false, false, true},
  };
  for (const std::vector<bool>& way : ways) {
    const ModelGraph with = Built(way);
    EXPECT_EQ(test_support::GraphDifference(without, with), "");
  }
}

TEST(ChunkSupply, GivesValueInitialisedBlocksReadyOrMadeOnTheSpot) {
  struct Record {
    int value = 7;
    unsigned none = 0xFFFFFFFFu;
  };
  ChunkSupply<Record> supply(1000);
  // Taken faster than they are made, some blocks are made on the spot: all read the same.
  for (int taken = 0; taken < 50; ++taken) {
    const auto block = supply.Take();
    for (std::size_t i = 0; i < supply.Size(); ++i) {
      ASSERT_EQ(block[i].value, 7);
      ASSERT_EQ(block[i].none, 0xFFFFFFFFu);
    }
  }
  ChunkSupply<char> bytes(1 << 16);
  const auto block = bytes.Take();
  for (std::size_t i = 0; i < bytes.Size(); ++i) ASSERT_EQ(block[i], 0);
}
