#include "bootstrap/game.h"

#include "components/scene_utilities.h"
#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/attempts.h"
#include "progress/daily_challenge.h"
#include "rewards/leaderboard_screen.h"
#include "scene/build_scene.h"
#include "screens/tile_corners.h"

namespace mt {

namespace {

// The leaderboard screen's scene references and colours.
void WireLeaderboardScreen(LeaderboardScreen& screen, const SceneContent& c) {
    screen.backdrop = c.leaderboardBackdrop;
    screen.panel = c.leaderboardPanel;
    screen.icon = c.leaderboardIcon;
    screen.title = c.leaderboardTitle;
    screen.scoreHeading = c.leaderboardScoreHeading;
    screen.emptyText = c.leaderboardEmptyText;
    screen.rows = c.leaderboardRows;
    screen.closeButton = c.leaderboardCloseButton;
    screen.dayTheme = c.leaderboardDayTheme;
    screen.nightTheme = c.leaderboardNightTheme;
}

// Every cell of a pool works for the controller.
void AttachCells(SceneObject* pool, MainScript& main) {
    if (!pool) return;
    for (SceneObject* cell : pool->Children()) {
        blockScript* block = cell->GetComponent<blockScript>();
        if (!block) block = &cell->AddComponent<blockScript>();
        block->main = &main;
    }
}

}  // namespace

Game::Game(Engine& engine, GameOptions options) : engine_(engine), content_(BuildScene(engine)) {
    AttachTileManagers(engine, content_);
    main_ = &content_.mainObject->AddComponent<MainScript>(content_);
    levels_ = &content_.levelReaderObject->AddComponent<LevelReader>();
    daily_ = &content_.dailyChallengeObject->AddComponent<DailyChallenge>();

    MainScript& m = *main_;
    m.settings = options.settings;
    attempts_ = std::make_unique<Attempts>(engine.GetServices().prefs, engine.GetServices().random,
                                           std::move(options.onlinePlayerId));
    m.attempts = attempts_.get();
    m.levelManager = levels_;
    m.dailyChallenge = daily_;

    levels_->levelDoc = std::move(options.levelDocument);
    levels_->pool = content_.pool;
    levels_->level = content_.level;
    levels_->tip_1 = content_.tip_1;
    levels_->main = &m;

    daily_->dcLevelDoc = std::move(options.dailyDocument);
    daily_->level = content_.dcLevel;
    daily_->dcPool = content_.dcPool;
    daily_->miniPlayTriangle = content_.miniPlayTriangle;
    daily_->main = &m;

    if (content_.cellTemplate && !content_.cellTemplate->GetComponent<blockScript>()) {
        content_.cellTemplate->AddComponent<blockScript>().main = &m;
    }
    AttachCells(content_.pool, m);
    AttachCells(content_.dcPool, m);

    // The floating score labels rise, fade and remove themselves.
    for (SceneObject* label : {content_.floatingScore, content_.floatingComboScore}) {
        if (label && !label->GetComponent<KillObject>()) label->AddComponent<KillObject>();
    }

    // Boards the service is asked to show open on the game's own screen (a service with a
    // screen of its own ignores the handler).
    leaderboardScreen_ = &content_.leaderboardScreen->AddComponent<LeaderboardScreen>();
    WireLeaderboardScreen(*leaderboardScreen_, content_);
    leaderboardScreen_->main = &m;
    m.leaderboardScreen = leaderboardScreen_;
    LeaderboardScreen* screen = leaderboardScreen_;
    engine.GetServices().leaderboard.SetShowHandler(
        [screen](const std::string& leaderboardId) { screen->Open(leaderboardId); });

    // The coin store's four packs grant coin-store amounts 0 to 3.
    for (int pack = 0; pack < 4; ++pack) {
        const std::size_t button = static_cast<std::size_t>(pack) + 2;
        if (button < m.scene.purchaseButtons.size() && m.scene.purchaseButtons[button]) {
            m.scene.purchaseButtons[button]->AddListener([&m, pack] { m.StoreCoinsFly(pack); });
        }
    }
}

Game::~Game() {
    engine_.GetServices().leaderboard.SetShowHandler(nullptr);
    main_->attempts = nullptr;
}

// What the platform reports runs outside the frame, so it gets the frame's guard: a fault is
// logged and the app carries on (or quits) instead of aborting.
void Game::OnPause() {
    engine_.Guard("Pause", [this] { main_->OnApplicationPause(true); });
}
void Game::OnResume() {
    engine_.Guard("Resume", [this] { main_->OnApplicationPause(false); });
}
void Game::OnQuit() {
    engine_.Guard("Quit", [this] { main_->OnApplicationQuit(); });
}

}  // namespace mt
