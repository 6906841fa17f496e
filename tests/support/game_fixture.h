#pragma once
// The game's scene in the test engine: start it, step it, look at it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/block_script.h"
#include "bootstrap/game.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "progress/daily_challenge.h"
#include "tests/support/engine_fixture.h"

namespace mt::testing {

class GameFixture : public EngineFixture {
protected:
    // Loads the scene (with the shipped documents unless given others); it starts on the next
    // frame.
    Game& LoadGame(std::string levels = std::string(ShippedLevelDocument()),
                   std::string daily = std::string(ShippedDailyDocument())) {
        GameOptions options;
        options.levelDocument = std::move(levels);
        options.dailyDocument = std::move(daily);
        game = std::make_unique<Game>(engine, options);
        return *game;
    }
    // Loads the scene with `levels` and goes to the play screen as play begins leaves it (the
    // board built, the play button gone), without the transition's tweens.
    Game& LoadToPlay(std::string levels) {
        LoadGame(std::move(levels));
        RunSeconds(0.5);
        Main().scene.playButton->SetActive(false);
        Main().gameScreen = GameScreen::AtPlay;
        return *game;
    }
    MainScript& Main() { return game->Main(); }
    // The scene the game's controllers hold, for a test that takes a piece out of it to see the
    // game carry on (the game itself only reads it; the content is the game's own, not const).
    SceneContent& Scene() { return const_cast<SceneContent&>(game->Content()); }
    LevelReader& Levels() { return game->Levels(); }
    // Playable cell `index` of the board in play, its block, where it is drawn (where a finger
    // touches it), every number.
    Cell* At(int index) { return Main().allBlocks.at(static_cast<std::size_t>(index)); }
    blockScript& Block(int index) { return BlockOf(At(index)); }
    Vec2 TouchPointOf(int index) { return DrawnAt(*At(index)); }
    // Whether code the engine ran threw (it logs "<what> failed: <reason>") since the log was
    // last taken.
    bool HasFailures() {
        return std::any_of(engine.Log().Lines().begin(), engine.Log().Lines().end(),
                           [](const std::string& line) { return line.find(" failed: ") != std::string::npos; });
    }
    std::vector<int> Numbers() {
        std::vector<int> out;
        for (Cell* cell : Main().allBlocks) out.push_back(BlockOf(cell).number);
        return out;
    }

    std::unique_ptr<Game> game;
};

}  // namespace mt::testing
