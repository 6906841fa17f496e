/*
 * Turns one snapshot of the game and three drained sources into a single JSON object, appended
 * front to back to one string. The small builder remembers only whether a comma is due, so its
 * calls must come in the order of the output, with a closing call for each opening one. The
 * snapshot's fields come first, then the log and the score reports, which are written with or
 * without a game. Sounds are taken only when there is a game to give them an index, so a call
 * without one leaves them in the pool.
 */
#include "replay/state_line.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "bootstrap/game.h"
#include "platform/json_support.h"
#include "platform/recording_leaderboard_service.h"
#include "platform/recording_sound_pool.h"

namespace mt {

namespace {

// A JSON line built in order: keys as written, texts quoted by the project's JSON writer.
class Line {
public:
    // The comma is settled before the bracket goes in; raising the flag afterwards keeps the first
    // member free of one.
    void Open() { Separate(); out_ += '{'; first_ = true; }
    // After a closing bracket the flag is down, so whatever follows in the enclosing level starts
    // with a comma. One flag therefore serves nesting of any depth, without a stack.
    void Close() { out_ += '}'; first_ = false; }
    void OpenArray() { Separate(); out_ += '['; first_ = true; }
    void CloseArray() { out_ += ']'; first_ = false; }
    // The flag is raised again after the colon, so that the value gets no comma of its own:
    // Key("a"), Number(1), Key("b"), Number(2) gives "a":1,"b":2.
    void Key(std::string_view name) {
        Separate();
        out_ += Quoted(name);
        out_ += ':';
        first_ = true;
    }
    void Text(std::string_view text) { Separate(); out_ += Quoted(text); }
    void Number(std::int64_t n) { Separate(); out_ += std::to_string(n); }
    void Bool(bool b) { Separate(); out_ += b ? "true" : "false"; }
    void Numbers(const std::vector<int>& numbers) {
        OpenArray();
        for (const int n : numbers) Number(n);
        CloseArray();
    }
    const std::string& Output() const { return out_; }

private:
    // A fresh writer for each text, so its output is that one quoted text with nothing left from
    // earlier ones.
    static std::string Quoted(std::string_view text) { return json::Writer().Text(text).Output(); }
    void Separate() {
        if (!first_ && !out_.empty()) out_ += ',';
        first_ = false;
    }
    std::string out_;
    bool first_ = true;
};

}  // namespace

std::string StateLine(Game* game, Engine& engine, RecordingSoundPool& sound, RecordingLeaderboardService& leaderboard) {
    Line j;
    j.Open();
    if (game) {
        // All the game's fields come from this one copy and so describe the same moment.
        const GameSnapshot g = game->Snapshot();
        j.Key("gameScreen"); j.Text(ToString(g.gameScreen));
        j.Key("transitioning"); j.Bool(g.transitioning);
        j.Key("levelNumber"); j.Number(g.levelNumber);
        j.Key("levelNum"); j.Number(g.levelNum);
        j.Key("stages"); j.Number(g.stages);
        j.Key("currentStage"); j.Number(g.currentStage);
        j.Key("targetScore"); j.Number(g.targetScore);
        j.Key("scores"); j.Number(g.scores);
        j.Key("coins"); j.Number(g.coins);
        j.Key("onDailyChallenge"); j.Bool(g.onDailyChallenge);
        j.Key("hasLost"); j.Bool(g.hasLost);
        j.Key("movingFinished"); j.Bool(g.movingFinished);
        j.Key("isLegalMove"); j.Bool(g.isLegalMove);
        j.Key("canUndo"); j.Bool(g.canUndo);
        j.Key("isNightMode"); j.Bool(g.isNightMode);
        j.Key("isSoundOn"); j.Bool(g.isSoundOn);
        j.Key("columns"); j.Number(g.columns);
        std::vector<int> board;
        for (const auto& cell : g.board) board.push_back(cell.number);
        j.Key("board"); j.Numbers(board);
        j.Key("pathNumber"); j.Number(g.pathNumber);
        j.Key("livePath"); j.Numbers(g.livePath);
        j.Key("completedPaths");
        j.OpenArray();
        for (const auto& path : g.completedPaths) j.Numbers(path);
        j.CloseArray();
        j.Key("texts");
        j.Open();
        j.Key("scoreText"); j.Text(g.texts.scoreText);
        j.Key("highScoreText"); j.Text(g.texts.highScoreText);
        j.Key("progressTxt"); j.Text(g.texts.progressTxt);
        j.Key("gameOverText"); j.Text(g.texts.gameOverText);
        j.Key("chestText"); j.Text(g.texts.chestText);
        j.Close();
        // Played sounds are written as the snapshot's index for them, not as the pool's ids; one
        // with a negative index is left out.
        std::vector<int> played;
        for (const auto& p : sound.TakePlayed()) {
            const int index = g.SoundIndexOf(p.soundId);
            if (index >= 0) played.push_back(index);
        }
        j.Key("sounds"); j.Numbers(played);
        j.Key("leaderboardScreen");
        j.Open();
        j.Key("isOpen"); j.Bool(g.leaderboard.isOpen);
        j.Key("title"); j.Text(g.leaderboard.title);
        j.Key("source"); j.Text(g.leaderboard.source);
        j.Key("rows");
        j.OpenArray();
        for (const auto& row : g.leaderboard.rows) {
            j.Open();
            j.Key("rank"); j.Text(row.rank);
            j.Key("name"); j.Text(row.name);
            j.Key("score"); j.Text(row.score);
            j.Close();
        }
        j.CloseArray();
        j.Close();
    }
    j.Key("log");
    j.OpenArray();
    for (const auto& line : engine.Log().Take()) j.Text(line);
    j.CloseArray();
    j.Key("leaderboard");
    j.OpenArray();
    // Each report becomes a pair, the score as a number and then the board's id as a text.
    for (const auto& r : leaderboard.TakeReports()) {
        j.OpenArray();
        j.Number(r.score);
        j.Text(r.leaderboardId);
        j.CloseArray();
    }
    j.CloseArray();
    j.Close();
    return j.Output();
}

}  // namespace mt
