#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

#include "platform/manual_clock.h"
#include "platform/system_clock.h"

namespace mt {
namespace {

TEST(ManualClock, FramesOfGameTimeAddUpWithoutDrift) {
    ManualClock clock(1'000'000);
    for (int i = 0; i < 60; ++i) clock.Advance(1.0 / 60.0);
    EXPECT_EQ(clock.NowUtcMillis(), 1'001'000);
    // An hour at 60 frames a second lands on the hour, not a few milliseconds off.
    for (int i = 0; i < 60 * 60 * 60; ++i) clock.Advance(1.0 / 60.0);
    EXPECT_EQ(clock.NowUtcMillis(), 1'001'000 + 3'600'000);
}

TEST(ManualClock, KeepsFractionsOfAMillisecond) {
    ManualClock clock(0);
    for (int i = 0; i < 10; ++i) clock.Advance(0.0004);
    EXPECT_EQ(clock.NowUtcMillis(), 4);
    clock.Advance(0.0005);
    EXPECT_EQ(clock.NowUtcMillis(), 4);  // 4.5 ms: still in the fifth millisecond
    clock.Advance(0.0005);
    EXPECT_EQ(clock.NowUtcMillis(), 5);
}

TEST(ManualClock, SettingTheTimeDropsTheCarriedFraction) {
    ManualClock clock(0);
    clock.Advance(0.0009);
    clock.SetUtcMillis(500);
    clock.Advance(0.0009);
    EXPECT_EQ(clock.NowUtcMillis(), 500);
}

TEST(ManualClock, BeforeNineteenSeventyRoundsTowardsThePast) {
    ManualClock clock(-1500);
    clock.Advance(0.0005);  // -1499.5 ms lies in the millisecond that starts at -1500
    EXPECT_EQ(clock.NowUtcMillis(), -1500);
    clock.Advance(0.0005);
    EXPECT_EQ(clock.NowUtcMillis(), -1499);
}

TEST(ManualClock, IgnoresStepsThatWouldRunItBackwardsOrBreakIt) {
    ManualClock clock(10'000);
    clock.Advance(-1.0);
    clock.Advance(std::nan(""));
    clock.Advance(-std::numeric_limits<double>::infinity());
    clock.Advance(std::numeric_limits<double>::infinity());
    EXPECT_EQ(clock.NowUtcMillis(), 10'000);
    // A step past the end of time stops there instead of wrapping around.
    clock.Advance(1e300);
    EXPECT_GT(clock.NowUtcMillis(), 0);
    clock.Advance(1.0);
    EXPECT_GT(clock.NowUtcMillis(), 0);
}

TEST(SystemClock, ReadsTheWallClockInMilliseconds) {
    SystemClock clock;
    const std::int64_t wall = static_cast<std::int64_t>(std::time(nullptr)) * 1000;
    EXPECT_NEAR(static_cast<double>(clock.NowUtcMillis()), static_cast<double>(wall), 2000.0);
    clock.Advance(3600.0);  // game time does not move the wall clock
    EXPECT_NEAR(static_cast<double>(clock.NowUtcMillis()), static_cast<double>(wall), 2000.0);
}

}  // namespace
}  // namespace mt
