#pragma once
// The `state` line of the headless game: one line of JSON with what can be seen of the game
// (see GameSnapshot), the sounds played, the log lines written and the scores reported since
// the previous line (each taken from its source as it is read).
#include <string>

namespace mt {

class Engine;
class Game;
class RecordingSoundPool;
class RecordingLeaderboardService;

// `game` may be nullptr (before the scene starts): then only the log and the reports are there.
std::string StateLine(Game* game, Engine& engine, RecordingSoundPool& sound, RecordingLeaderboardService& leaderboard);

}  // namespace mt
