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

}  // namespace

// Entered side by side, share by share, then in turn for what the shares left (repeats, and ids
// whose probe ran to the end of their share in a table kept nearly full): every id is found as
// the first of its elements, as when every element is entered in turn.
TEST(XmiIdTable, EnteredInSharesThenInTurnHoldsTheFirstElementOfEachId) {
  constexpr int kElements = 4000;
  constexpr int kIds = 2900;
  Elements elements(kElements);
  std::vector<XmlNode> nodes;
  for (XmlNode e = elements.First(); e; e = e.next_sibling()) nodes.push_back(e);
  // Element i is given the id of element i % kIds: the last 1,100 repeat the first ones.
  const auto idOf = [](int i) { return "_" + std::to_string(i % kIds); };
  std::vector<std::string> ids;
  for (int i = 0; i < kElements; ++i) ids.push_back(idOf(i));
  for (const std::size_t shares : {std::size_t{2}, std::size_t{8}, std::size_t{32}}) {
    SCOPED_TRACE(shares);
    XmiIdTable table(elements.tree.Document().Row());
    table.Reserve(kIds);  // 4096 slots, 71% full: runs cross from share to share
    ASSERT_TRUE(table.CanEnterInShares(shares));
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
      const XmiIdTable::Entered again = table.Enter(ids[i], nodes[i]);
      EXPECT_EQ(again.inserted, i < kIds) << ids[i];
    }
    EXPECT_GT(left, kElements - kIds);  // the repeats, and ids whose probe left their share
    EXPECT_EQ(table.size(), static_cast<std::size_t>(kIds));
    for (int i = 0; i < kIds; ++i) EXPECT_EQ(table.Find(ids[i]), nodes[i]) << ids[i];
    EXPECT_FALSE(table.Find("_" + std::to_string(kIds)));
  }
}
