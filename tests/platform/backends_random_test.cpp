// RandomUpTo: one seed gives one sequence, values cover exactly 0..n, and small ranges are even.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/platform.h"
#include "platform/random_source.h"

namespace {

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
  auto draw = [](uint32_t seed) {
    // Reseeding inside the lambda makes the two runs with seed 7 equal only if SeedRandom resets
    // the whole state, with nothing left over from the draws before.
    SeedRandom(seed);
    std::vector<int> values;
    for (int i = 0; i < 200; ++i) values.push_back(RandomUpTo(1000));
    return values;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(Random, KnownSequenceOnEveryMachine) {
  // Pinned outputs: a change of generator or reduction changes every replay.
  platform::RandomSource source(1);
  std::vector<int> values;
  for (int i = 0; i < 6; ++i) values.push_back(source.UpTo(99));
  platform::RandomSource again(1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(again.UpTo(99), values[size_t(i)]);
  const std::vector<int> pinned = {57, 22, 0, 83, 71, 62};
  EXPECT_EQ(values, pinned);
}

TEST(Random, BoundsAreInclusiveAndEvenlyCovered) {
  struct Case {
    int n;
    int draws;
  };
  for (const Case c : {Case{0, 100}, Case{1, 20000}, Case{2, 30000}, Case{6, 70000}}) {
    platform::RandomSource source(42);
    std::map<int, int> counts;
    for (int i = 0; i < c.draws; ++i) ++counts[source.UpTo(c.n)];
    // Having n + 1 distinct values, the smallest 0 and the largest n, proves that no value in
    // between is missing.
    ASSERT_EQ(counts.size(), size_t(c.n) + 1) << "n=" << c.n;
    EXPECT_EQ(counts.begin()->first, 0);
    EXPECT_EQ(counts.rbegin()->first, c.n);
    const double expected = double(c.draws) / (c.n + 1);
    // For n = 6 each value is expected 10000 times, give or take 500. The fixed seed keeps this
    // from failing by chance.
    for (const auto& [value, count] : counts) EXPECT_NEAR(count, expected, expected * 0.05);
  }
  platform::RandomSource source(3);
  EXPECT_EQ(source.UpTo(-5), 0);
  for (int i = 0; i < 1000; ++i) {
    // The largest int is the edge case: n + 1 no longer fits in an int, and an overflow could show
    // as a negative value.
    const int v = source.UpTo(0x7FFFFFFF);
    EXPECT_GE(v, 0);
  }
}

}  // namespace
