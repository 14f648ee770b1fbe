// The dictionary behind the use-case index and the report's lists of what was already reported.
#include "report/ordered_dictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using report::OrderedDictionary;
using report::TextStore;

namespace {

std::vector<std::string> ItemsOf(const OrderedDictionary& dictionary) {
  return {dictionary.Items().begin(), dictionary.Items().end()};
}

}  // namespace

TEST(OrderedDictionary, KeepsTheOrderOfAddingAndRefusesAKeyTwice) {
  OrderedDictionary dictionary;
  EXPECT_TRUE(dictionary.Items().empty());
  EXPECT_FALSE(dictionary.Exists(""));
  EXPECT_TRUE(dictionary.Add("b", "second letter"));
  EXPECT_TRUE(dictionary.Add("a", "first letter"));
  EXPECT_TRUE(dictionary.Add("", "no key at all"));
  EXPECT_FALSE(dictionary.Add("b", "changed"));
  EXPECT_EQ(ItemsOf(dictionary),
            (std::vector<std::string>{"second letter", "first letter", "no key at all"}));
  EXPECT_EQ(dictionary.Look("b").Item(), "second letter");
  EXPECT_EQ(dictionary.Look("").Item(), "no key at all");
}

TEST(OrderedDictionary, ComparesKeysByteForByte) {
  OrderedDictionary dictionary;
  const std::string withNul("a\0b", 3);
  ASSERT_TRUE(dictionary.Add("Pay", "1"));
  for (const std::string& other :
       {std::string("pay"), std::string("Pay "), std::string("Pa"), std::string("a"), withNul}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(dictionary.Exists(other));
    EXPECT_TRUE(dictionary.Add(other, "another"));
  }
  EXPECT_EQ(dictionary.Look(withNul).Item(), "another");
  EXPECT_EQ(dictionary.Items().size(), 6u);
}

TEST(OrderedDictionary, ALookupKeptAcrossAnotherAddIsCheckedAgain) {
  OrderedDictionary dictionary;
  const OrderedDictionary::Lookup before = dictionary.Look("k");
  ASSERT_FALSE(before.Found());
  ASSERT_TRUE(dictionary.Add("k", "first"));
  EXPECT_FALSE(dictionary.Add(before, "k", "second"));
  EXPECT_EQ(ItemsOf(dictionary), std::vector<std::string>{"first"});
}

TEST(OrderedDictionary, ManyEntriesOfEveryLengthStayFindableAndIntact) {
  // Enough entries for the slot table and the text buffers to grow many times; texts from empty
  // to far longer than a buffer starts.
  OrderedDictionary dictionary;
  auto keyOf = [](int i) { return "id" + std::to_string(i); };
  auto itemOf = [](int i) {
    return std::string(static_cast<std::size_t>(i % 5000), 'x') + std::to_string(i);
  };
  const int count = 50000;
  for (int i = 0; i < count; ++i) ASSERT_TRUE(dictionary.Add(keyOf(i), itemOf(i)));
  ASSERT_EQ(dictionary.Items().size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; i += 7) {
    EXPECT_EQ(dictionary.Items()[static_cast<std::size_t>(i)], itemOf(i));
    ASSERT_TRUE(dictionary.Look(keyOf(i)).Found());
    EXPECT_EQ(dictionary.Look(keyOf(i)).Item(), itemOf(i));
  }
  EXPECT_FALSE(dictionary.Exists(keyOf(count)));
}

TEST(OrderedDictionary, DictionariesSharingAStoreHoldAKeptTextOnce) {
  auto texts = std::make_shared<TextStore>();
  OrderedDictionary labels(texts);
  OrderedDictionary ids(texts);
  const TextStore::Kept id = texts->Keep("uc1");
  const TextStore::Kept label = texts->Keep("Pay (M::Pay)");
  ASSERT_TRUE(labels.Add(labels.Look(id.View()), id, label));
  ASSERT_TRUE(ids.Add(ids.Look(label.View()), label, id));
  EXPECT_EQ(labels.Items().front().data(), label.View().data());
  EXPECT_EQ(ids.Look("Pay (M::Pay)").Item().data(), id.View().data());
  EXPECT_FALSE(labels.Add(labels.Look("uc1"), id, label));
}

TEST(OrderedDictionary, ATextKeptElsewhereIsCopiedAndOutlivesItsStore) {
  // A dictionary must never hold a view into a store it does not share: the text is copied, so
  // it stays readable after the other store is gone (ASan would report the read otherwise).
  OrderedDictionary dictionary;
  {
    TextStore elsewhere;
    const TextStore::Kept key = elsewhere.Keep("key");
    const TextStore::Kept item = elsewhere.Keep("an item from elsewhere");
    ASSERT_TRUE(dictionary.Add(dictionary.Look("key"), key, item));
    EXPECT_NE(dictionary.Items().front().data(), item.View().data());
  }
  EXPECT_EQ(dictionary.Look("key").Item(), "an item from elsewhere");
}
