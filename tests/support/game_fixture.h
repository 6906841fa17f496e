#pragma once
// The game's scene in the test engine: start it, step it, look at it.
#include <memory>
#include <string>

#include "game/block_script.h"
#include "game/game.h"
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
    MainScript& Main() { return game->Main(); }
    LevelReader& Levels() { return game->Levels(); }
    blockScript& Block(int index) { return BlockOf(Main().allBlocks.at(static_cast<std::size_t>(index))); }

    std::unique_ptr<Game> game;
};

}  // namespace mt::testing
