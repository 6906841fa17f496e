#pragma once
// The game as a front end sees it: the scene loaded into an engine, with its controllers
// attached. The scene starts on the engine's next frame.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "bootstrap/game_snapshot.h"
#include "game/game_settings.h"
#include "platform/function.h"
#include "scene/scene_content.h"

namespace mt {

class MainScript;
class LevelReader;
class DailyChallenge;
class LeaderboardScreen;
class Attempts;

struct GameOptions {
    std::string levelDocument;  // the level document's text
    std::string dailyDocument;  // the daily-challenge document's text
    GameSettings settings;
    // The online player's id, or "" while there is none (the attempts' seeds take it).
    Function<std::string()> onlinePlayerId;
};

class Game {
public:
    // Loads the scene: builds every object and attaches the controllers (the scene is loaded;
    // each controller's start-up runs at the start of the next frame). Until the game goes,
    // the leaderboard service hands the boards it is asked to show to the game's own screen.
    Game(Engine& engine, GameOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    MainScript& Main() const { return *main_; }
    LevelReader& Levels() const { return *levels_; }
    DailyChallenge& Daily() const { return *daily_; }
    LeaderboardScreen& Leaderboards() const { return *leaderboardScreen_; }
    Attempts& GetAttempts() const { return *attempts_; }
    const SceneContent& Content() const { return content_; }
    Engine& GetEngine() const { return engine_; }

    // What can be seen of the game now (see GameSnapshot).
    GameSnapshot Snapshot() const;

    // What the platform reports about the app.
    void OnPause();
    void OnResume();
    void OnQuit();

private:
    Engine& engine_;
    SceneContent content_;
    std::unique_ptr<Attempts> attempts_;
    MainScript* main_ = nullptr;
    LevelReader* levels_ = nullptr;
    DailyChallenge* daily_ = nullptr;
    LeaderboardScreen* leaderboardScreen_ = nullptr;
};

}  // namespace mt
