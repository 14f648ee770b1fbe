// The report area's text: copies share one growing buffer, and each copy keeps reading as the
// text it was, whatever is appended after it.
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using report::ReportText;

TEST(ReportText, AppendingToTheLatestTextSharesItsBuffer) {
  const ReportText empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.View(), "");
  const ReportText first = empty.Append("\r\nOpening Model File: M");
  const ReportText second = first.Append("").Append("\r\nline");
  EXPECT_EQ(first.View(), "\r\nOpening Model File: M");
  EXPECT_EQ(second.View(), "\r\nOpening Model File: M\r\nline");
  EXPECT_TRUE(second.Extends(first));
  EXPECT_TRUE(second.Extends(empty));
  EXPECT_FALSE(first.Extends(second));
}

TEST(ReportText, AppendingToAnEarlierTextLeavesTheLaterOneAlone) {
  const ReportText base = ReportText("base");
  const ReportText later = base.Append(" and later");
  const ReportText branch = base.Append(" and a branch");
  EXPECT_EQ(later.View(), "base and later");
  EXPECT_EQ(branch.View(), "base and a branch");
  EXPECT_EQ(base.View(), "base");
  EXPECT_FALSE(branch.Extends(later));
  EXPECT_FALSE(later.Extends(branch));
}

TEST(ReportText, EveryCopyReadsItsTextWhileTheBufferGrowsPastManyReallocations) {
  // Enough text, in pieces of varied size, for the buffer to be moved many times, the last
  // ones as a large block of its own.
  ReportText text;
  std::string expected;
  std::vector<ReportText> copies;
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 200000; ++i) {
    const std::string line = "\r\n" + std::string(static_cast<std::size_t>(i % 300), 'a' + i % 26);
    text = text.Append(line);
    expected += line;
    if (i % 20000 == 0) {
      copies.push_back(text);
      sizes.push_back(expected.size());
    }
  }
  ASSERT_EQ(text.Size(), expected.size());
  EXPECT_TRUE(text.View() == expected);
  for (std::size_t c = 0; c < copies.size(); ++c) {
    EXPECT_TRUE(copies[c].View() == std::string_view(expected).substr(0, sizes[c]));
    EXPECT_TRUE(text.Extends(copies[c]));
  }
}
