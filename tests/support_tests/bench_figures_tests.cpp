/*
 * Checks the arithmetic and the text forms behind the benchmark's figures. Samples are collected,
 * summarized and compared as ratios, and a figure that cannot be worked out is expected as none,
 * not as zero. Most tests run a table of cases through one function.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/figures.h"

TEST(BenchFigures, SummaryIsSmallestMiddleAndLargest) {
  struct Case {
    std::vector<double> values;
    double min;
    double median;
    double max;
  };
  // The values are given unsorted. With an even count the median is the mean of the middle two: 4,
  // 1, 3, 2 sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5. Repeated values count each time: 0,
  // 0, 7, 150, 150 gives 7.
  const Case cases[] = {
      {{5}, 5, 5, 5},
      {{3, 1, 2}, 1, 2, 3},
      {{4, 1, 3, 2}, 1, 2.5, 4},
      {{150, 0, 150, 0, 7}, 0, 7, 150},
  };
  for (const Case& c : cases) {
    const std::optional<Summary> summary = summarize(c.values);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->min, c.min);
    EXPECT_EQ(summary->median, c.median);
    EXPECT_EQ(summary->max, c.max);
  }
  EXPECT_FALSE(summarize({}).has_value());
}

TEST(BenchFigures, RatioOfMediansNeedsBothAndANonZeroDivisor) {
  const Samples launcher{{1, 3, 5}, 0};
  const Samples minimal{{2}, 1};
  // The medians are 3 and 2, so the ratio is 1.5; the failed repetition in the second set does not
  // change it.
  EXPECT_EQ(ratio_of_medians(launcher, minimal), 1.5);
  EXPECT_FALSE(ratio_of_medians(launcher, Samples{{}, 3}).has_value());
  EXPECT_FALSE(ratio_of_medians(Samples{{}, 3}, minimal).has_value());
  EXPECT_FALSE(ratio_of_medians(launcher, Samples{{0, 0}, 0}).has_value());
}

TEST(BenchFigures, FailedRepetitionsAreCountedNotAveraged) {
  Samples samples;
  add_sample(samples, 4.0);
  // An empty optional is a failed repetition: it raises the count and leaves no value behind.
  add_sample(samples, std::nullopt);
  add_sample(samples, 2.0);
  EXPECT_EQ(samples.values, (std::vector<double>{4.0, 2.0}));
  EXPECT_EQ(samples.failed, 1);
}

TEST(BenchFigures, NumbersPrintWithUpToThreeDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  // Trailing zeros are dropped, and a negative value that rounds to zero prints without its minus
  // sign.
  const Case cases[] = {
      {150, "150"}, {0.5, "0.5"}, {2001.61234, "2001.612"}, {0.0004, "0"}, {-0.0004, "0"}, {-252.92, "-252.92"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << c.value;
  }
}

TEST(BenchFigures, RepetitionsArgumentIsAPositiveCount) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<int> count;
  };
  // The default of 5 applies only when the argument is absent; an empty one is refused. The whole
  // text must be a number, so "3x" is not read as 3.
  const Case cases[] = {
      {{"bench"}, 5},
      {{"bench", "3"}, 3},
      {{"bench", "12"}, 12},
      {{"bench", "0"}, std::nullopt},
      {{"bench", "-1"}, std::nullopt},
      {{"bench", "x"}, std::nullopt},
      {{"bench", "3x"}, std::nullopt},
      {{"bench", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    // argv needs writable characters, so the constant case is copied. The pointers stay valid
    // because the copied strings are not changed or moved afterwards.
    std::vector<std::string> arguments = c.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    EXPECT_EQ(repetitions_argument(static_cast<int>(argv.size()), argv.data(), 5), c.count)
        << (arguments.size() > 1 ? arguments[1] : "(none)");
  }
}
