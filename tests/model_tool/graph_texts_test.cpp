// The texts a model graph keeps: short ones inside the records, longer ones in the arena. Every
// text must read back exactly, at every length around the boundary between the two, after the
// graph's tables have grown and after the graph itself has moved.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model_tool/graph/model_graph.h"

using model_tool::ElementIndex;
using model_tool::ModelGraph;
using model_tool::RefData;
using model_tool::RefKind;

namespace {

std::string TextOfLength(std::size_t length, char fill) {
  std::string text(length, fill);
  if (length > 0) text.back() = '#';  // so that a text cut short or read too far shows
  return text;
}

}  // namespace

TEST(GraphTexts, EveryLengthReadsBackAfterTheTablesGrowAndTheGraphMoves) {
  const std::vector<std::size_t> lengths = {0, 1, 2, 14, 15, 16, 17, 31, 300, 70000};
  ModelGraph graph;
  std::vector<ElementIndex> elements;
  // Many rounds, so that the reference and type-name tables reallocate many times.
  const int rounds = 300;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t length : lengths) {
      const std::string id = TextOfLength(length, 'i') + std::to_string(round);
      const ElementIndex index =
          graph.AddElement("Parameter", id, TextOfLength(length, 'n'), TextOfLength(length, 'q'));
      graph.SetTypeName(index, TextOfLength(length, 't'));
      graph.SetRef(index, RefKind::Base,
                   RefData{1, TextOfLength(length, 'r'), TextOfLength(length, 'g')});
      elements.push_back(index);
    }
  }
  ModelGraph moved = std::move(graph);

  std::size_t at = 0;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t length : lengths) {
      SCOPED_TRACE("length " + std::to_string(length));
      const ElementIndex index = elements[at++];
      const auto& data = moved.Data(index);
      ASSERT_EQ(data.id.View(), TextOfLength(length, 'i') + std::to_string(round));
      ASSERT_EQ(data.name.View(), TextOfLength(length, 'n'));
      ASSERT_EQ(moved.QualifiedName(index), TextOfLength(length, 'q'));
      ASSERT_EQ(moved.TypeName(index), TextOfLength(length, 't'));
      const auto* ref = moved.Ref(index, RefKind::Base);
      ASSERT_NE(ref, nullptr);
      ASSERT_EQ(ref->text.View(), TextOfLength(length, 'r'));
      ASSERT_EQ(ref->targetId.View(), TextOfLength(length, 'g'));
    }
  }
}

TEST(GraphTexts, ACopiedRecordHoldsItsOwnTexts) {
  // A short text lives inside its record: a copy of the record must read its own copy, also once
  // the original has been overwritten.
  ModelGraph graph;
  const ElementIndex index = graph.AddElement("Class", "c1", "Short", "");
  const ElementIndex other = graph.AddElement("Class", "c2", "Another name, long enough", "");
  model_tool::ElementData copy = graph.Data(index);
  graph.Data(index) = graph.Data(other);
  EXPECT_EQ(copy.id.View(), "c1");
  EXPECT_EQ(copy.name.View(), "Short");
  EXPECT_EQ(graph.Data(index).name.View(), "Another name, long enough");
}
