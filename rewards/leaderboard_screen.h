#pragma once
// The leaderboard screen the game draws itself, for leaderboard services without a screen of
// their own (the device's own leaderboards, and the online ones): the board's title, its best
// scores with the day each was reported, and a close button, over the dimmed game. With a
// leaderboard server that has answered, the board is everyone's: the top ten, and when the
// player ranks below them, the player's own row with its neighbours in the last rows; until the
// server answers (or when it does not) the device's scores show, with a line that says so.
// While it is up it takes every tap and key; a tap on the close button or beside the panel, or
// the back key, closes it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game_settings.h"
#include "scene/scene_content.h"

namespace mt {

class MainScript;

// The screen's title for a board: "Level reached", "Daily challenge N" for the board of daily
// level N - 1, "Leaderboard" for any other.
std::string LeaderboardTitle(const GameSettings& settings, const std::string& leaderboardId);
// The UTC day of a time, "YYYY-MM-DD".
std::string ScoreDay(std::int64_t utcMillis);
// A score with its thousands set apart: "1,240", "-12,000".
std::string GroupedDigits(long long score);
// The board on the leaderboard server of one of the game's identifiers: "level" for the level
// reached, "daily-YYYY-MM-DD" for a daily one (the day of the challenge being played, counted
// from the first challenge day); empty for any other.
std::string OnlineBoardName(const MainScript& m, const std::string& leaderboardId);
// The rows of everyone's board that fit `rowCount` rows: the top ones, and when the player's
// own row falls below them, as many of the top as leave room for the player and the neighbours.
std::vector<GlobalScoreRow> ComposeGlobalRows(const GlobalBoard& board, std::size_t rowCount);
// A name cut to `maxCharacters` characters (not bytes), with "…" when it was longer.
std::string ShortName(const std::string& name, std::size_t maxCharacters);
// The line under the title while the device's scores stand in for the server's.
inline constexpr const char* kDeviceScoresText = "showing this device's scores";

class LeaderboardScreen : public ComponentOf<LeaderboardScreen> {
public:
    LeaderboardScreen() = default;
    // The game has one, on an object never instantiated: never copied.
    LeaderboardScreen(const LeaderboardScreen&) = delete;
    LeaderboardScreen& operator=(const LeaderboardScreen&) = delete;

    // Scene references, set by the game (scene/README.md, "The leaderboard screen").
    SceneObject* backdrop = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* icon = nullptr;
    TextLabel* title = nullptr;
    TextLabel* scoreHeading = nullptr;
    TextLabel* emptyText = nullptr;
    std::vector<SceneObject*> rows;
    SceneObject* closeButton = nullptr;
    LeaderboardTheme dayTheme;
    LeaderboardTheme nightTheme;
    MainScript* main = nullptr;

    // Fills the screen with the board's best scores (from the leaderboard service), in the
    // game's theme, and brings it up. Asked again while up, it shows the new board.
    void Open(const std::string& leaderboardId);
    // Takes the screen down (it fades out; until it is gone it still holds the taps).
    void Close();
    // From Open until the screen is gone again.
    bool IsOpen() const { return isOpen_; }
    const std::string& ShownBoard() const { return board_; }

    // The controller's per-frame handler hands the frame's input here while the screen is up.
    void HandleInput();
    // Draws the board again when the leaderboard service's answers have changed.
    void Update() override;

    // The smallest panel has room for this many rows (the empty-board line sits in it).
    static constexpr std::size_t kSmallestPanelRows = 3;

private:
    void Fill();
    // The rows from everyone's board, or from the device's; the number of rows shown.
    std::size_t FillGlobal(const GlobalBoard& board);
    std::size_t FillLocal();
    // Cuts the panel to the rows shown; everything on it hangs from its top edge.
    void FitPanel(std::size_t rowsShown);
    void ApplyTheme(bool isNight);

    std::string board_;
    bool isOpen_ = false;
    bool isClosing_ = false;
    int shownVersion_ = 0;  // the service's answers the screen shows
    float fullPanelHeight_ = -1;  // the panel as the scene built it, with room for every row
};

}  // namespace mt
