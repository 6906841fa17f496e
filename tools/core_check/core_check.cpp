// A quick look at the core working end to end, on every platform it is built for: a small board
// is laid out, tweened, touched and timed by a routine, a failing callback is survived, and the
// game's scene starts and builds its first board.
// Prints one line of JSON and exits 0 when everything behaved, 1 otherwise. The WebAssembly build
// runs it under Node, so the web toolchain's exceptions, coroutines and maths are checked too.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "bootstrap/game.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "platform/manual_clock.h"
#include "platform/memory_pref_store.h"
#include "platform/recording_leaderboard_service.h"
#include "platform/recording_sound_pool.h"
#include "platform/scripted_app_host.h"
#include "platform/seeded_random.h"

namespace {

using namespace mt;

struct Check {
    std::vector<std::string> failures;
    void Expect(bool ok, const std::string& what) {
        if (!ok) failures.push_back(what);
    }
};

Routine CountDown(int& beats) {
    for (int i = 0; i < 3; ++i) {
        co_await WaitSeconds{0.25};
        ++beats;
    }
}

}  // namespace

int main() {
    MemoryPrefStore prefs;
    RecordingSoundPool sound;
    RecordingLeaderboardService leaderboard;
    ScriptedAppHost app;
    ManualClock clock;
    SeededRandom random;
    random.Seed(7);
    Engine engine(Services{prefs, sound, leaderboard, app, clock, random});
    Check check;

    auto& board = engine.CreateObject("board");
    auto& grid = board.AddComponent<GridLayout>();
    grid.columns = 4;
    auto& cellTemplate = engine.CreateObject("cell");
    cellTemplate.AddComponent<SpriteRenderer>();
    cellTemplate.AddComponent<BoxCollider2D>();
    cellTemplate.AddComponent<TextLabel>().SetText("<size=75%>2");
    cellTemplate.SetActive(false);
    std::vector<SceneObject*> cells;
    for (int i = 0; i < 16; ++i) {
        SceneObject& cell = engine.Instantiate(cellTemplate, &board);
        cell.SetActive(true);
        cells.push_back(&cell);
    }

    int beats = 0;
    engine.StartRoutine(CountDown(beats));
    bool isSequenceDone = false;
    auto& seq = engine.TweenCore().NewSequence();
    seq.Append(engine.Tween().LocalPath(*cells[0], {{-1.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}, 0.3));
    seq.Append(engine.Tween().PunchScale(*cells[0], {0.1f, 0.1f, 0}, 0.3, 5, 0));
    seq.OnComplete([&] { isSequenceDone = true; });
    engine.Tween().ShakeRotation(*cells[5], 0.3, {0, 0, 110}, 10, 20, true);
    engine.Tween().LocalMoveX(*cells[1], 0, 0.1).OnComplete([] {
        throw std::runtime_error("a callback that fails");
    });
    prefs.SetInt("coins", 5);

    for (int frame = 0; frame < 60; ++frame) engine.Tick(1.0 / 60.0);

    check.Expect(beats == 3, "routine beats");
    check.Expect(isSequenceDone, "sequence completed");
    check.Expect(cells[0]->transform.localScale == (Vec3{1, 1, 1}), "punch returns");
    check.Expect(std::fabs(cells[5]->transform.localEulerAngles.z) < 1e-4f, "shake returns");
    check.Expect(cells[2]->transform.localPosition == (Vec3{0.5f, 1.5f, 0}), "grid layout");
    check.Expect(cells[3]->GetComponent<TextLabel>()->CharacterCount() == 1, "text layout");
    bool isLogged = false;
    for (const auto& line : engine.Log().Lines()) {
        isLogged = isLogged || line.find("a callback that fails") != std::string::npos;
    }
    check.Expect(isLogged, "failing callback logged");
    auto hit = engine.Physics().Pick({-0.5f, -1.5f});
    check.Expect(hit && &hit->Object() == cells[13], "picking");
    check.Expect(prefs.GetInt("coins") == 5, "store");

    // The game's own scene on the same engine: started, its first board built.
    {
        MemoryPrefStore gamePrefs;
        Engine gameEngine(Services{gamePrefs, sound, leaderboard, app, clock, random});
        GameOptions options;
        options.levelDocument = std::string(ShippedLevelDocument());
        options.dailyDocument = std::string(ShippedDailyDocument());
        Game game(gameEngine, options);
        for (int frame = 0; frame < 30; ++frame) gameEngine.Tick(1.0 / 60.0);
        check.Expect(!game.Main().allBlocks.empty(), "game board built");
        check.Expect(gamePrefs.GetInt("update") == 8, "game start-up");
        for (const auto& line : gameEngine.Log().Lines()) {
            check.Expect(line.find("failed") == std::string::npos, "game log: " + line);
        }
    }

    std::string failures;
    for (const auto& f : check.failures) failures += (failures.empty() ? "\"" : ",\"") + f + "\"";
    std::printf("{\"ok\":%s,\"frames\":%llu,\"objects\":%zu,\"failures\":[%s]}\n",
                check.failures.empty() ? "true" : "false",
                static_cast<unsigned long long>(engine.FrameCount()), engine.Objects().size(),
                failures.c_str());
    return check.failures.empty() ? 0 : 1;
}
