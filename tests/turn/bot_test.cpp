// A simple greedy player plays levels 6 to 20 until the game is over: it draws a path between
// the pair the move search offers as a hint, through empty cells, one finger step per frame.
// Nothing may fail, and the board and path data keep their shape after every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>

#include "game/block_script.h"
#include "game/game.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "tests/support/harness.h"

namespace mt::testing {
namespace {

using GridPoint = std::pair<long, long>;

// In half units, so boards laid out on half units work too.
GridPoint GridOf(const Cell* cell) {
    return {std::lrint(cell->transform.localPosition.x * 2), std::lrint(cell->transform.localPosition.y * 2)};
}

Vec2 WorldOf(const Cell* cell) {
    const Vec3 p = cell->Position();
    return {p.x, p.y};
}

// Cells from `from` to `to` in orthogonal steps through free empty cells; empty when none.
std::vector<Cell*> Route(const MainScript& m, Cell* from, Cell* to) {
    std::map<GridPoint, Cell*> at;
    for (Cell* c : m.allBlocks) at[GridOf(c)] = c;
    std::map<Cell*, Cell*> previous{{from, nullptr}};
    std::deque<Cell*> queue{from};
    while (!queue.empty() && !previous.count(to)) {
        Cell* c = queue.front();
        queue.pop_front();
        const GridPoint p = GridOf(c);
        for (GridPoint d : {GridPoint{-2, 0}, GridPoint{2, 0}, GridPoint{0, -2}, GridPoint{0, 2}}) {
            auto it = at.find({p.first + d.first, p.second + d.second});
            if (it == at.end() || previous.count(it->second)) continue;
            const blockScript& b = BlockOf(it->second);
            if (it->second != to && (b.number != 0 || !b.isFree)) continue;
            previous[it->second] = c;
            queue.push_back(it->second);
        }
    }
    std::vector<Cell*> route;
    if (!previous.count(to)) return route;
    for (Cell* c = to; c; c = previous[c]) route.insert(route.begin(), c);
    return route;
}

// What must hold after every frame; empty when it does.
std::string Broken(const MainScript& m) {
    if (m.allComboPaths.size() != 14 || m.comboBlocks.size() != 14) return "slots are not 14";
    if (m.completedPaths.size() > 14) return "more than 14 paths";
    for (Cell* cell : m.livePath) {
        if (BlockOf(cell).isFree) return "a live path cell is free";
    }
    for (Cell* cell : m.allBlocks) {
        const int n = BlockOf(cell).number;
        if (n < 0 || (n & (n - 1)) != 0) return "a cell holds " + std::to_string(n);
    }
    if (m.scores < 0) return "a negative score";
    return "";
}

// Plays level `lvl` until it is lost or completed (or 80 turns); returns the turns played.
int PlayLevel(int lvl) {
    Harness h(static_cast<std::uint32_t>(lvl));
    h.prefs.SetInt("update", 8);
    h.prefs.SetInt("lvl", lvl);
    h.prefs.SetInt("rated", 1);
    GameOptions options;
    options.levelDocument = std::string(ShippedLevelDocument());
    options.dailyDocument = std::string(ShippedDailyDocument());
    Game game(h.engine, options);
    MainScript& m = game.Main();
    auto frame = [&] {
        h.Step();
        const std::string broken = Broken(m);
        EXPECT_EQ(broken, "") << "level " << lvl << ", frame " << h.engine.FrameCount();
        return broken.empty();
    };
    for (int i = 0; i < 30; ++i) frame();
    m.hasLost = false;
    m.transitioning = true;
    m.PlayBegins();
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(m.gameScreen, GameScreen::AtPlay);
    int turns = 0;
    for (; turns < 80 && !m.hasLost && m.levelNumber == lvl; ++turns) {
        for (int i = 0; i < 900 && !m.movingFinished; ++i) {
            if (!frame()) return turns;
        }
        if (m.hasLost || m.levelNumber != lvl || m.shakeTiles.size() < 2) break;
        const std::vector<Cell*> route = Route(m, m.shakeTiles[1], m.shakeTiles[0]);
        EXPECT_GE(route.size(), 2u) << "the hint pair of level " << lvl << " has no route";
        if (route.size() < 2) break;
        h.engine.GetInput().PointerDown(0, h.engine.MainCamera().WorldToScreen(WorldOf(route.front())));
        if (!frame()) return turns;
        for (std::size_t i = 1; i < route.size(); ++i) {
            h.engine.GetInput().PointerMove(0, h.engine.MainCamera().WorldToScreen(WorldOf(route[i])));
            if (!frame()) return turns;
        }
        h.engine.GetInput().PointerUp(0, h.engine.MainCamera().WorldToScreen(WorldOf(route.back())));
        if (!frame()) return turns;
    }
    for (const auto& line : h.engine.Log().Lines()) {
        EXPECT_EQ(line.find("failed"), std::string::npos) << "level " << lvl << ": " << line;
    }
    return turns;
}

TEST(GreedyBot, PlaysLevelsSixToTwentyUntilTheGameIsOver) {
    int turns = 0;
    for (int lvl = 6; lvl <= 20; ++lvl) turns += PlayLevel(lvl);
    EXPECT_GT(turns, 100);
}

}  // namespace
}  // namespace mt::testing
