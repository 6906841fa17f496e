// 100,000 random touch events over the play screen: after every frame the path lists keep the
// shape the turn engine relies on, and nothing is lost or left half done.
#include <random>

#include "tests/input/play_fixture.h"

namespace mt::testing {
namespace {

class TouchFuzz : public PlayFixture {
protected:
    // Every invariant of the path data, as a failure message (empty when all hold).
    std::string Broken() {
        MainScript& m = Main();
        for (Cell* cell : m.livePath) {
            if (BlockOf(cell).isFree) return "a live path cell is free";
        }
        if (m.allComboPaths.size() != 14 || m.comboBlocks.size() != 14) return "slots are not 14";
        if (m.completedPaths.size() > 14) return "more than 14 paths";
        const std::size_t committed = m.startBlocks.size();
        if (m.completedPaths.size() < committed || m.completedPaths.size() > committed + 1) {
            return "start blocks and paths out of step";
        }
        if (m.completedPaths.size() == committed + 1 && m.livePath.empty()) {
            return "a snapshot without a live path";
        }
        for (std::size_t i = 0; i < committed; ++i) {
            const auto& path = m.completedPaths[i];
            if (path.size() < 2) return "a committed path of one cell";
            if (path.front() != m.startBlocks[i]) return "start block not the path's first cell";
            if (BlockOf(path.back()).number == 0) return "a committed path ends on an empty cell";
            if (!BlockOf(path.front()).isPathStart) return "a path start not marked";
        }
        if (m.livePath.empty() && m.pathNumber != 0) return "a path number without a path";
        return "";
    }
};

TEST_F(TouchFuzz, RandomFingersNeverBreakThePathLists) {
    std::mt19937 rng(2026);
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 10000) / 10000.0f;
    };
    Input& input = engine.GetInput();
    const Camera& camera = engine.MainCamera();
    bool isDown = false;
    int frames = 0;
    for (int event = 0; event < 100000; ++event) {
        // Mostly on and around the board, sometimes anywhere on the screen or off it.
        const bool isWild = rng() % 10 == 0;
        const Vec2 world = isWild ? Vec2{uniform(-8, 8), uniform(-12, 12)} : Vec2{uniform(-2.4f, 2.4f), uniform(-1.8f, 1.8f)};
        const Vec2 screen = camera.WorldToScreen(world);
        switch (rng() % 10) {
            case 0: case 1:
                input.PointerDown(0, screen);
                isDown = true;
                break;
            case 2: case 3: case 4: case 5:
                input.PointerMove(0, screen);
                break;
            case 6: case 7:
                input.PointerUp(0, screen);
                isDown = false;
                break;
            case 8:
                input.PointerDown(1 + static_cast<int>(rng() % 3), screen);  // a second finger
                break;
            default:
                if (isDown && rng() % 4 == 0) input.PointerCancel(0);
                break;
        }
        if (rng() % 3 != 0) {
            Step();
            ++frames;
            const std::string broken = Broken();
            ASSERT_EQ(broken, "") << "after event " << event;
        }
    }
    EXPECT_GT(frames, 60000);
    for (const auto& line : engine.Log().Lines()) {
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace mt::testing
