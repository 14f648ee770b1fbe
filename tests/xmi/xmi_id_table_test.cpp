// The index of a file's elements by id: every id entered is found, as a whole view or a view cut
// from a longer text, and nothing else is; the first element of an id stays until replaced.
#include "model_tool/formats/xmi/xmi_id_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model_tool/formats/xmi/xml_tree.h"

namespace {

using model_tool::XmiIdTable;
using model_tool::XmlNode;
using model_tool::XmlTree;

// <m><e id="_0"/><e id="_1"/>...</m>, and its elements.
struct Elements {
  explicit Elements(int count) {
    std::string text = "<m>";
    for (int i = 0; i < count; ++i) text += "<e id=\"_" + std::to_string(i) + "\"/>";
    text += "</m>";
    EXPECT_TRUE(tree.Load(text).ok);
  }
  XmlTree tree;
  XmlNode First() const { return tree.DocumentElement().first_child(); }
};

TEST(XmiIdTable, FindsEveryIdEnteredAndNothingElseAsItGrows) {
  const int count = 5000;
  Elements elements(count);
  XmiIdTable table(elements.tree.Document().Row());
  table.Reserve(10);  // far too little: the table grows many times
  for (XmlNode e = elements.First(); e; e = e.next_sibling())
    EXPECT_TRUE(table.Enter(e.attribute("id").value(), e).inserted);
  EXPECT_EQ(table.size(), static_cast<std::size_t>(count));
  int at = 0;
  for (XmlNode e = elements.First(); e; e = e.next_sibling(), ++at) {
    const std::string id = "_" + std::to_string(at);
    EXPECT_EQ(table.Find(id), e) << id;
    // A view cut from a longer text, as an id in a list of references is.
    const std::string listed = id + " _x";
    EXPECT_EQ(table.Find(std::string_view(listed).substr(0, id.size())), e) << id;
  }
  for (const char* absent : {"", "_", "_5000", "_12 ", "_0_", "0", "_-1", "_01"})
    EXPECT_FALSE(table.Find(absent)) << absent;
  EXPECT_FALSE(table.Find(std::string_view("_7\0x", 4)));  // a NUL where the id entered ends
  EXPECT_FALSE(table.Find("_49999"));  // longer than an id entered, with the same start
}

TEST(XmiIdTable, KeepsTheFirstElementOfAnIdUntilReplaced) {
  Elements elements(3);
  const XmlNode first = elements.First();
  const XmlNode second = first.next_sibling();
  XmiIdTable table(elements.tree.Document().Row());
  EXPECT_FALSE(XmiIdTable().Find("_0"));  // empty, never sized
  EXPECT_TRUE(table.Enter("shared", first).inserted);
  const XmiIdTable::Entered again = table.Enter("shared", second);
  EXPECT_FALSE(again.inserted);
  EXPECT_EQ(again.node, first);
  EXPECT_EQ(table.Find("shared"), first);
  table.Replace("shared", second);
  EXPECT_EQ(table.Find("shared"), second);
  EXPECT_EQ(table.size(), 1u);
}

// Entered side by side, share by share, then in turn for what the shares left (repeats, and ids
// whose probe ran to the end of their share): every id is found as the first of its elements, as
// when every element is entered in turn.
TEST(XmiIdTable, EnteredInSharesThenInTurnHoldsTheFirstElementOfEachId) {
  constexpr int kElements = 4000;
  constexpr int kIds = 2900;   // then repeats of the first ones
  constexpr int kCrowded = 6;  // and last, ids placed in the last slot of the first share
  Elements elements(kElements);
  std::vector<XmlNode> nodes;
  for (XmlNode e = elements.First(); e; e = e.next_sibling()) nodes.push_back(e);
  for (const std::size_t shares : {std::size_t{2}, std::size_t{8}, std::size_t{32}}) {
    SCOPED_TRACE(shares);
    XmiIdTable table(elements.tree.Document().Row());
    table.Reserve(kIds);  // 4096 slots, 71% full at the end
    ASSERT_TRUE(table.CanEnterInShares(shares));
    std::vector<std::string> ids;
    for (int i = 0; i < kElements - kCrowded; ++i) ids.push_back("_" + std::to_string(i % kIds));
    // As many slots as shares give each id's own slot.
    const std::size_t lastOfFirstShare = 4096 / shares - 1;
    for (int n = 0; ids.size() < kElements; ++n)
      if (const std::string id = "c" + std::to_string(n);
          table.ShareOf(XmiIdTable::Hash(id), 4096) == lastOfFirstShare)
        ids.push_back(id);
    std::vector<char> entered(kElements, 0);
    table.EnterInShares(shares, [&](std::size_t share, const auto& enter) {
      for (int i = 0; i < kElements; ++i)
        if (const std::uint64_t hash = XmiIdTable::Hash(ids[i]);
            table.ShareOf(hash, shares) == share)
          entered[i] = enter({ids[i], hash, nodes[i]});
    });
    int left = 0;
    for (int i = 0; i < kElements; ++i) {
      if (entered[i]) continue;
      ++left;
      const bool repeat = i >= kIds && i < kElements - kCrowded;
      EXPECT_EQ(table.Enter(ids[i], nodes[i]).inserted, !repeat) << ids[i];
    }
    // The repeats, and the crowded ids but one at most.
    EXPECT_GE(left, kElements - kIds - kCrowded + (kCrowded - 1));
    EXPECT_EQ(table.size(), static_cast<std::size_t>(kIds + kCrowded));
    for (int i = 0; i < kIds; ++i) EXPECT_EQ(table.Find(ids[i]), nodes[i]) << ids[i];
    for (int i = kElements - kCrowded; i < kElements; ++i)
      EXPECT_EQ(table.Find(ids[i]), nodes[i]) << ids[i];
    EXPECT_FALSE(table.Find("_" + std::to_string(kIds)));
  }
}

}  // namespace
