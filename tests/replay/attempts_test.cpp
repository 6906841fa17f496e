// Each attempt's random source: its seed, its number, and the sequence it deals across boards
// and launches.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bootstrap/online_player.h"
#include "platform/memory_pref_store.h"
#include "platform/string_store.h"
#include "platform/seeded_random.h"
#include "progress/attempt_seed.h"
#include "progress/attempts.h"

namespace mt {
namespace {

using Board = Attempts::Board;

// What a fresh source with this seed deals after skipping `skip` draws.
std::vector<int> Deal(std::uint32_t seed, int skip, int count) {
    // Both loops ask for the same range, so one skipped call stands for one earlier draw:
    // Deal(seed, 4, 3) returns the fifth, sixth and seventh numbers of the sequence.
    SeededRandom r(seed);
    for (int i = 0; i < skip; ++i) r.Range(0, 30);
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(r.Range(0, 30));
    return out;
}

// Takes the source by reference and moves it on, so a second call continues where the first
// stopped. The range must match the one in Deal, or the two lists could not be compared number for
// number.
std::vector<int> Draw(Random& r, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(r.Range(0, 30));
    return out;
}

TEST(AttemptSeed, IsAFixedHashThatTellsEveryPartApart) {
    // The leaderboard server derives the same numbers: they may never change.
    EXPECT_EQ(AttemptSeed("2026-12-22", "local-0000002a", 1), AttemptSeed("2026-12-22", "local-0000002a", 1));
    // Written-out results catch a changed hash, which comparing two calls with each other cannot:
    // both sides would change together.
    EXPECT_EQ(AttemptSeed("level-12", "p", 3), 4142232661u);
    EXPECT_EQ(AttemptSeed("2026-12-22", "5f0c2a9e1b3d4c6a", 1), 3468451244u);
    // A set drops duplicates, so seven entries remain only if all seven seeds differ. Four of
    // these pairs join to the same text, "level-12p" (split as level-12 + p, level-1 + 2p, and
    // with either part empty), so the place where the name ends must count in the hash too.
    const std::set<std::uint32_t> seeds{
        AttemptSeed("level-12", "p", 1), AttemptSeed("level-12", "p", 2), AttemptSeed("level-13", "p", 1),
        AttemptSeed("level-12", "q", 1), AttemptSeed("level-1", "2p", 1), AttemptSeed("level-12p", "", 1),
        AttemptSeed("", "level-12p", 1),
    };
    EXPECT_EQ(seeds.size(), 7u);
}

TEST(AttemptSeed, NamesTheChallengeByTheDayItStartsOnAtSevenUtc) {
    EXPECT_EQ(LevelAttemptName(12), "level-12");
    EXPECT_EQ(DailyAttemptName(1'797'922'800'000), "2026-12-22");  // 2026-12-22T07:00:00Z
    EXPECT_EQ(DailyAttemptName(1'797'922'799'999), "2026-12-21");  // a millisecond before
    // The day's last millisecond: its start plus 86,400,000, less one.
    EXPECT_EQ(DailyAttemptName(1'798'009'199'999), "2026-12-22");  // 2026-12-23T06:59:59.999Z
}

// Each test gets a new fixture, hence an empty store. Several Attempts built on the same prefs
// within a test play the part of successive launches.
class AttemptsTest : public ::testing::Test {
protected:
    MemoryPrefStore prefs;
    SeededRandom random{5};
};

TEST_F(AttemptsTest, ANewAttemptCountsOnAndGetsANewSeed) {
    // 42 is 2a in hexadecimal, padded to eight digits in the id below. Setting it makes the
    // expected seeds computable.
    prefs.SetInt("playerLocal", 42);
    Attempts attempts(prefs, random, nullptr);
    EXPECT_EQ(attempts.PlayerId(), "local-0000002a");
    attempts.Begin(Board::Level, "level-12");
    // Copied out by value, so the next Begin on this board cannot alter what is compared later.
    const AttemptState first = attempts.State(Board::Level);
    attempts.Begin(Board::Level, "level-12");
    const AttemptState second = attempts.State(Board::Level);
    attempts.Begin(Board::Level, "level-13");
    const AttemptState other = attempts.State(Board::Level);
    EXPECT_EQ(first.number, 1u);
    EXPECT_EQ(second.number, 2u);
    // The count belongs to the challenge's name, not to the board: level-13 starts at 1 after two
    // attempts at level-12.
    EXPECT_EQ(other.number, 1u);
    EXPECT_EQ(first.seed, AttemptSeed("level-12", "local-0000002a", 1));
    EXPECT_EQ(second.seed, AttemptSeed("level-12", "local-0000002a", 2));
    EXPECT_EQ(other.seed, AttemptSeed("level-13", "local-0000002a", 1));
    // The online id, once there is one, names the player instead.
    Attempts online(prefs, random, [] { return std::string("5f0c2a9e1b3d4c6a"); });
    online.Begin(Board::Daily, "2026-12-22");
    EXPECT_EQ(online.State(Board::Daily).seed, AttemptSeed("2026-12-22", "5f0c2a9e1b3d4c6a", 1));
}

TEST_F(AttemptsTest, TheDeviceIdIsMadeOnceAndKept) {
    Attempts first(prefs, random, nullptr);
    const std::string id = first.PlayerId();
    // A differently seeded source, so that an equal id can only have come from the store.
    SeededRandom other(99);
    Attempts again(prefs, other, nullptr);
    EXPECT_EQ(again.PlayerId(), id);
    EXPECT_NE(prefs.GetInt("playerLocal"), 0);
}

TEST_F(AttemptsTest, EachBoardGoesOnWithItsOwnSequence) {
    prefs.SetInt("playerLocal", 42);
    Attempts attempts(prefs, random, nullptr);
    attempts.Begin(Board::Level, "level-12");
    attempts.Begin(Board::Daily, "2026-12-22");
    const std::uint32_t level = attempts.State(Board::Level).seed;
    const std::uint32_t daily = attempts.State(Board::Daily).seed;
    // Turns on the two boards in any order: each board's draws follow on from its own.
    std::vector<int> levelDraws = Draw(attempts.For(Board::Level), 3);
    std::vector<int> dailyDraws = Draw(attempts.For(Board::Daily), 2);
    // The level's fourth and fifth draws, taken after the daily board has drawn twice. With one
    // source shared by both boards, those two daily draws would be missing from the level's
    // sequence.
    for (int n : Draw(attempts.For(Board::Level), 2)) levelDraws.push_back(n);
    for (int n : Draw(attempts.For(Board::Daily), 3)) dailyDraws.push_back(n);
    EXPECT_EQ(levelDraws, Deal(level, 0, 5));
    EXPECT_EQ(dailyDraws, Deal(daily, 0, 5));
    EXPECT_EQ(attempts.State(Board::Level).draws, 5u);
}

TEST_F(AttemptsTest, ALaunchGoesOnWhereTheSavedAttemptStood) {
    prefs.SetInt("playerLocal", 42);
    std::uint32_t seed = 0;
    {
        // The block ends this Attempts before the next is built, so the later one knows only what
        // prefs holds.
        Attempts attempts(prefs, random, nullptr);
        attempts.Begin(Board::Level, "level-12");
        seed = attempts.State(Board::Level).seed;
        Draw(attempts.For(Board::Level), 4);
        // The store now holds a count of four draws.
        attempts.Save(Board::Level);
        Draw(attempts.For(Board::Level), 3);  // drawn after the last save: lost with the process
    }
    SeededRandom relaunched(1234);
    Attempts attempts(prefs, relaunched, nullptr);
    attempts.Continue(Board::Level, "level-12");
    EXPECT_EQ(attempts.State(Board::Level).number, 1u);
    // Continuing skips the four saved draws and deals the fifth to seventh, the same numbers that
    // were drawn after the save and lost.
    EXPECT_EQ(Draw(attempts.For(Board::Level), 3), Deal(seed, 4, 3));
    // An online id that came since does not rename the attempt: it began as the device's.
    Attempts online(prefs, relaunched, [] { return std::string("5f0c2a9e1b3d4c6a"); });
    online.Continue(Board::Level, "level-12");
    EXPECT_EQ(online.State(Board::Level).playerId, "local-0000002a");
    EXPECT_EQ(online.State(Board::Level).seed, seed);
    // A saved attempt at another level does not go on: a new one begins.
    Attempts later(prefs, relaunched, nullptr);
    // Continue falls back to a new attempt when the names differ: number 1, no draws, and a seed
    // made from the new name.
    later.Continue(Board::Level, "level-13");
    EXPECT_EQ(later.State(Board::Level).number, 1u);
    EXPECT_EQ(later.State(Board::Level).draws, 0u);
    EXPECT_EQ(later.State(Board::Level).seed, AttemptSeed("level-13", "local-0000002a", 1));
}

TEST(OnlinePlayerId, IsTheIdTheOnlineClientKeepsForThatServer) {
    MemoryStringStore strings;
    EXPECT_EQ(StoredOnlinePlayerId(strings, "http://127.0.0.1:9000"), "");
    strings.Set("online http://127.0.0.1:9000 player", R"({"id":"5f0c2a9e1b3d4c6a","token":"t","name":"Ada"})");
    // The trailing slash is not part of the stored key, yet both spellings of the address must
    // find the same player.
    EXPECT_EQ(StoredOnlinePlayerId(strings, "http://127.0.0.1:9000/"), "5f0c2a9e1b3d4c6a");
    // Another port is another server, with its own player.
    EXPECT_EQ(StoredOnlinePlayerId(strings, "http://127.0.0.1:9001"), "");
    // An unreadable record counts as no player: the result is an empty id, not an exception.
    strings.Set("online http://127.0.0.1:9000 player", "not json");
    EXPECT_EQ(StoredOnlinePlayerId(strings, "http://127.0.0.1:9000"), "");
}

}  // namespace
}  // namespace mt
