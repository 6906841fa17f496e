#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/seeded_random.h"

namespace mt {
namespace {

// Worked out independently of the standard library (a separate MT19937 and the same rejection
// rule), so a change in the reduction or a library that seeds differently shows up here. The
// web build must deal the very same numbers.
TEST(SeededRandom, FixedSeedDealsAKnownSequence) {
    SeededRandom random(20261222);
    std::vector<int> hundred;
    for (int i = 0; i < 8; ++i) hundred.push_back(random.Range(0, 100));
    EXPECT_EQ(hundred, (std::vector<int>{51, 44, 51, 7, 74, 72, 86, 71}));
    std::vector<int> signedRange;
    for (int i = 0; i < 4; ++i) signedRange.push_back(random.Range(-5, 5));
    EXPECT_EQ(signedRange, (std::vector<int>{-1, 3, 1, 3}));
    EXPECT_EQ(random.Range(INT_MIN, INT_MAX), -520281176);
    EXPECT_EQ(random.Range(INT_MIN, INT_MAX), 1427258774);
    EXPECT_FLOAT_EQ(random.Value(), 0.4235738515853882f);
    EXPECT_FLOAT_EQ(random.Value(), 0.9753856658935547f);
    EXPECT_FLOAT_EQ(random.Value(), 0.8595377206802368f);

    // Seeding again starts the same sequence over.
    random.Seed(20261222);
    EXPECT_EQ(random.Range(0, 100), 51);
}

TEST(SeededRandom, EmptyRangeReturnsLowerAndDrawsNothing) {
    SeededRandom random(20261222);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, -3), 5);
    EXPECT_EQ(random.Range(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(random.Range(0, 100), 51);  // still the sequence's first number
}

struct RangeCase {
    int lower;
    int upperExclusive;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << "[" << c.lower << ", " << c.upperExclusive << ")"; }

class SeededRandomBounds : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SeededRandomBounds, EveryDrawIsInsideAndSmallRangesHitEveryValue) {
    const RangeCase range = GetParam();
    const std::int64_t span =
        static_cast<std::int64_t>(range.upperExclusive) - static_cast<std::int64_t>(range.lower);
    SeededRandom random(99);
    std::map<int, int> seen;
    bool hasBelowMiddle = false;
    bool hasAboveMiddle = false;
    const std::int64_t middle = static_cast<std::int64_t>(range.lower) + span / 2;
    for (int i = 0; i < 20000; ++i) {
        const int value = random.Range(range.lower, range.upperExclusive);
        ASSERT_GE(value, range.lower);
        ASSERT_LT(value, range.upperExclusive);
        if (span <= 64) ++seen[value];
        (value < middle ? hasBelowMiddle : hasAboveMiddle) = true;
    }
    if (span <= 64) {
        EXPECT_EQ(static_cast<std::int64_t>(seen.size()), span);
    }
    if (span >= 2) {
        EXPECT_TRUE(hasBelowMiddle);
        EXPECT_TRUE(hasAboveMiddle);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SeededRandomBounds,
    ::testing::Values(RangeCase{0, 1}, RangeCase{0, 2}, RangeCase{0, 7}, RangeCase{-10, -3},
                      RangeCase{-32, 32}, RangeCase{-1000000, 1000000}, RangeCase{INT_MIN, INT_MAX},
                      RangeCase{INT_MIN, INT_MIN + 3}, RangeCase{INT_MAX - 3, INT_MAX},
                      RangeCase{INT_MIN, 0}, RangeCase{0, INT_MAX}));

// With a span of 3·2^30, plain "draw % span" would put half of all draws into the lowest third
// of the range; rejection keeps it at a third.
TEST(SeededRandom, LargeSpansStayUnbiased) {
    SeededRandom random(7);
    const int lower = -1610612736;  // span 3221225472 = 3 * 2^30
    const int upper = 1610612736;
    const std::int64_t thirdEnd = static_cast<std::int64_t>(lower) + 1073741824;
    int inLowestThird = 0;
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) {
        if (random.Range(lower, upper) < thirdEnd) ++inLowestThird;
    }
    EXPECT_NEAR(static_cast<double>(inLowestThird) / draws, 1.0 / 3.0, 0.02);
}

TEST(SeededRandom, ValueStaysInUnitIntervalAndIsSpreadEvenly) {
    SeededRandom random(3);
    double sum = 0.0;
    std::vector<int> tenths(10, 0);
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        sum += value;
        ++tenths.at(static_cast<std::size_t>(value * 10.0f));
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    for (int count : tenths) EXPECT_NEAR(count, draws / 10, draws / 50);
}

}  // namespace
}  // namespace mt
