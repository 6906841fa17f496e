#pragma once
// What can be seen of a game from outside at one moment: the screen, the level and its stage,
// the points, the board in play, the paths drawn on it, the texts a player reads and the touch
// boxes of the cells and of the play button. The simulator's `state`, the web page's test
// surface and the tests all read the game through it.
#include <string>
#include <vector>

#include "engine/math.h"
#include "game/main_script.h"

namespace mt {

// An axis-aligned box in world units (the bounds of an object's touch box as drawn).
struct WorldBox {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
};

struct GameSnapshot {
    GameScreen gameScreen = GameScreen::AtPlay;
    bool transitioning = false;
    int levelNumber = 0;   // the player's level
    int levelNum = 0;      // the level document's entry on the board
    int stages = 0;
    int currentStage = 0;
    int targetScore = 0;
    int scores = 0;
    int coins = 0;         // the stored balance
    bool onDailyChallenge = false;
    bool hasLost = false;
    bool movingFinished = false;
    bool isLegalMove = false;
    bool canUndo = false;
    bool isNightMode = false;
    bool isSoundOn = false;

    // The board in play (the daily board on the daily challenge), in reading order.
    struct BoardCell {
        int number = 0;
        Vec2 centre;  // world position
        WorldBox box;
    };
    int columns = 0;
    std::vector<BoardCell> board;
    WorldBox playButton;
    // The daily challenge's miniature board on the home screen, and the daily leaderboard icon
    // on the play screen (where a finger taps them).
    WorldBox dailyChallengeButton;
    WorldBox dailyLeaderboardButton;

    // Paths as indices into `board` (-1 for a cell not on it): the one being drawn, and every
    // committed path with its combo segments appended.
    int pathNumber = 0;
    std::vector<int> livePath;
    std::vector<std::vector<int>> completedPaths;

    struct Texts {
        std::string scoreText;
        std::string highScoreText;
        std::string progressTxt;
        std::string gameOverText;
        std::string chestText;
    } texts;

    // The game's own leaderboard screen as the player reads it: the title, the line under it
    // while the device's scores stand in for everyone's (empty when it is hidden) and the rows
    // shown, each with its rank, name and score texts (the name column holds the day a score
    // was made when the device's scores show).
    struct LeaderboardRow {
        std::string rank;
        std::string name;
        std::string score;
    };
    struct Leaderboard {
        bool isOpen = false;
        std::string title;
        std::string source;
        std::vector<LeaderboardRow> rows;
    } leaderboard;

    // The sound pool's id of every sound, by sound index (to name what was played).
    std::vector<int> soundIds;

    // The sound index of a played sound id, or -1.
    int SoundIndexOf(int soundId) const;
};

}  // namespace mt
