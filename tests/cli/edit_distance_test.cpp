// The distance behind "did you mean", and the words it picks.
#include "cli/edit_distance.h"

#include <gtest/gtest.h>

namespace {

// The expected distance is the true one up to the limit and limit + 1 beyond it.
struct DistanceCase {
  const char* a;
  const char* b;
  std::size_t limit;
  std::size_t distance;
};

class EditDistanceCases : public testing::TestWithParam<DistanceCase> {};

// Each pair is also measured the other way round, since the distance must not depend on the order
// of the words.
TEST_P(EditDistanceCases, CountInsertionsDeletionsAndSubstitutionsUpToTheLimit) {
  const DistanceCase& c = GetParam();
  EXPECT_EQ(cli::EditDistance(c.a, c.b, c.limit), c.distance);
  EXPECT_EQ(cli::EditDistance(c.b, c.a, c.limit), c.distance);
}

// Swapping two neighbouring letters counts as one edit, as in lsit and list. The pair ca and abc
// gives 3, not 2: letters once swapped may not be edited again, so nothing can go between them.
// The pair kitten and sitting is 3 apart, reported as 3 under limit 5 and also as 2 + 1 under
// limit 2.
INSTANTIATE_TEST_SUITE_P(
    Pairs, EditDistanceCases,
    testing::Values(DistanceCase{"", "", 3, 0}, DistanceCase{"list", "list", 3, 0},
                    DistanceCase{"lst", "list", 3, 1}, DistanceCase{"kitten", "sitting", 5, 3},
                    DistanceCase{"repotr", "report", 3, 1}, DistanceCase{"lsit", "list", 3, 1},
                    DistanceCase{"ca", "abc", 3, 3}, DistanceCase{"", "abc", 5, 3},
                    // Past the limit: limit + 1, however far.
                    DistanceCase{"kitten", "sitting", 2, 3}, DistanceCase{"a", "abcdefgh", 2, 3},
                    DistanceCase{"bogus", "callers", 2, 3}));

TEST(NearestWords, NearestFirstTiesInOrderAndNothingFar) {
  const std::vector<std::string> commands = {"list", "report", "loose-ends", "callers", "convert"};
  EXPECT_EQ(cli::NearestWords(commands, "lst", 3), std::vector<std::string>{"list"});
  EXPECT_EQ(cli::NearestWords(commands, "bogus", 3), std::vector<std::string>{});
  EXPECT_EQ(cli::NearestWords(commands, "reprot", 3), std::vector<std::string>{"report"});
  // The exact word comes first, and once although it is listed twice. The two words one edit away
  // keep their list order, h before g; abdefg, two edits away, is left out.
  EXPECT_EQ(cli::NearestWords({"abcdeh", "abdefg", "abcdeg", "abcdef", "abcdef"}, "abcdef", 3),
            (std::vector<std::string>{"abcdef", "abcdeh", "abcdeg"}));
}

// Only the last part of a qualified name sets how far a typo may go.
TEST(NearnessLimit, ByTheLastPartOfAQualifiedName) {
  EXPECT_EQ(cli::NearnessLimit("fly"), 1u);
  // Fifteen characters in all, as in A::closeSession below, yet the limits are 1 and 4, those of
  // fly and closeSession alone.
  EXPECT_EQ(cli::NearnessLimit("Shop::Shop::fly"), 1u);
  EXPECT_EQ(cli::NearnessLimit("closeSession"), 4u);
  EXPECT_EQ(cli::NearnessLimit("A::closeSession"), 4u);
}

TEST(QuotedAlternatives, JoinsWithCommasAndOr) {
  EXPECT_EQ(cli::QuotedAlternatives({"a"}), "'a'");
  EXPECT_EQ(cli::QuotedAlternatives({"a", "b"}), "'a' or 'b'");
  EXPECT_EQ(cli::QuotedAlternatives({"a", "b", "c"}), "'a', 'b' or 'c'");
}

}  // namespace
