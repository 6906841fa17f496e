/*
 * Copies the state of the running game into a GameSnapshot that refers to cells by index instead
 * of by pointer. Game::Snapshot reads the controllers and the scene content, and the helpers above
 * it turn scene objects into boxes, texts and index lists. The helpers that take a pointer accept
 * null and return an empty value, so a missing scene piece leaves a blank entry. Paths are given
 * as positions in the board list, which therefore keeps the order and length of the controller's
 * allBlocks.
 */
#include "bootstrap/game_snapshot.h"

#include <algorithm>
#include <limits>

#include "bootstrap/game.h"
#include "engine/components.h"
#include "engine/view_transform.h"
#include "game/block_script.h"
#include "game/level_reader.h"
#include "progress/daily_challenge.h"
#include "rewards/leaderboard_screen.h"

namespace mt {

namespace {

// The bounds of an object's collider box (a unit box without one) in world units, where it is
// drawn.
WorldBox BoxOf(const SceneObject* object) {
    if (!object) return {};
    const auto* collider = object->GetComponent<BoxCollider2D>();
    const Vec2 size = collider ? collider->size : Vec2{1, 1};
    const Vec2 offset = collider ? collider->offset : Vec2{};
    const Affine2 world = DrawnMatrixOf(*object);
    constexpr float kFar = std::numeric_limits<float>::max();
    // Starts inside out, so the first corner sets all four sides. The lower bound is -kFar because
    // numeric_limits<float>::min() is a tiny positive number.
    WorldBox box{kFar, kFar, -kFar, -kFar};
    for (const Vec2 corner : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}}) {
        // Taking the extremes of all four mapped corners keeps the bounds right under rotation: a
        // unit box turned 45 degrees comes out about 1.41 wide.
        const Vec2 p = world.Apply({offset.x + corner.x * size.x, offset.y + corner.y * size.y});
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.bottom = std::min(box.bottom, p.y);
        box.top = std::max(box.top, p.y);
    }
    return box;
}

std::string TextOf(const TextLabel* label) { return label ? label->Text() : std::string(); }

// The text of the label on `parent`'s child `name`.
std::string TextOfChild(const SceneObject* parent, const char* name) {
    const SceneObject* child = parent ? parent->FindChild(name) : nullptr;
    return TextOf(child ? child->GetComponent<TextLabel>() : nullptr);
}

GameSnapshot::Leaderboard LeaderboardOf(const LeaderboardScreen* screen) {
    GameSnapshot::Leaderboard out;
    if (!screen || !screen->IsOpen()) return out;
    out.isOpen = true;
    out.title = TextOf(screen->title);
    const SceneObject* top = screen->panel ? screen->panel->FindChild("top") : nullptr;
    const SceneObject* source = top ? top->FindChild("sourceText") : nullptr;
    if (source && source->ActiveSelf()) out.source = TextOf(source->GetComponent<TextLabel>());
    for (const SceneObject* row : screen->rows) {
        // Hidden rows are skipped, so an index into the result can differ from the one in
        // screen->rows: with only rows 0 and 2 active, row 2 lands at index 1.
        if (!row || !row->ActiveSelf()) continue;
        out.rows.push_back({TextOfChild(row, "rank"), TextOfChild(row, "date"), TextOfChild(row, "score")});
    }
    return out;
}

// Keeps the path's order and length: a cell that isn't on the board becomes -1 instead of being
// dropped. Each cell costs a linear scan of the board.
std::vector<int> IndicesOf(const std::vector<Cell*>& path, const std::vector<Cell*>& board) {
    std::vector<int> out;
    out.reserve(path.size());
    for (const Cell* cell : path) {
        auto it = std::find(board.begin(), board.end(), cell);
        out.push_back(it == board.end() ? -1 : static_cast<int>(it - board.begin()));
    }
    return out;
}

}  // namespace

// The first match wins, so with ids {7, 3, 7} a search for 7 gives 0; an absent id gives -1.
int GameSnapshot::SoundIndexOf(int soundId) const {
    auto it = std::find(soundIds.begin(), soundIds.end(), soundId);
    return it == soundIds.end() ? -1 : static_cast<int>(it - soundIds.begin());
}

GameSnapshot Game::Snapshot() const {
    const MainScript& m = *main_;
    const LevelReader& levels = *levels_;
    GameSnapshot s;
    s.gameScreen = m.gameScreen;
    s.transitioning = m.transitioning;
    s.levelNumber = m.levelNumber;
    s.levelNum = levels.levelNum;
    s.stages = levels.stages;
    s.currentStage = levels.currentStage;
    s.targetScore = m.targetScore;
    s.scores = m.scores;
    s.coins = m.Prefs().GetInt("coins");
    s.onDailyChallenge = m.onDailyChallenge;
    s.hasLost = m.hasLost;
    s.movingFinished = m.movingFinished;
    s.isLegalMove = m.isLegalMove;
    s.canUndo = m.canUndo;
    s.isNightMode = m.isNightMode;
    s.isSoundOn = m.isSoundOn;

    // The daily board is used only when the challenge is on and its level object exists; otherwise
    // the ordinary level supplies the column count.
    const SceneObject* boardObject = m.onDailyChallenge && daily_->level ? daily_->level : content_.level;
    const auto* grid = boardObject ? boardObject->GetComponent<GridLayout>() : nullptr;
    s.columns = grid ? grid->columns : 0;
    s.board.reserve(m.allBlocks.size());
    for (const Cell* cell : m.allBlocks) {
        GameSnapshot::BoardCell entry;
        if (cell) {
            const auto* block = cell->GetComponent<blockScript>();
            entry.number = block ? block->number : 0;
            const Vec3 p = cell->Position();
            entry.centre = {p.x, p.y};
            entry.box = BoxOf(cell);
        }
        // Pushed even for a null cell, because the path indices below count positions in allBlocks
        // and would shift if an entry were left out.
        s.board.push_back(entry);
    }
    s.playButton = BoxOf(content_.playButton);
    s.dailyChallengeButton = BoxOf(content_.dailyChallengeObject);
    s.dailyLeaderboardButton = BoxOf(content_.dailyLBIcon);

    s.pathNumber = m.pathNumber;
    s.livePath = IndicesOf(m.livePath, m.allBlocks);
    for (std::size_t i = 0; i < m.completedPaths.size(); ++i) {
        std::vector<int> whole = IndicesOf(m.completedPaths[i], m.allBlocks);
        // The combo list is indexed alongside completedPaths but may be shorter. Its segments are
        // appended in order, so a path {a, b} with combos {c} and {d} becomes the indices of a, b,
        // c, d.
        if (i < m.allComboPaths.size()) {
            for (const auto& segment : m.allComboPaths[i]) {
                for (int index : IndicesOf(segment, m.allBlocks)) whole.push_back(index);
            }
        }
        s.completedPaths.push_back(std::move(whole));
    }

    s.texts.scoreText = TextOf(content_.scoreText);
    s.texts.highScoreText = TextOf(content_.highScoreText);
    s.texts.progressTxt = TextOf(content_.progressTxt);
    s.texts.gameOverText =
        TextOf(content_.gameOverText ? content_.gameOverText->GetComponentInChildren<TextLabel>() : nullptr);
    s.texts.chestText = TextOf(content_.chestText);
    s.leaderboard = LeaderboardOf(leaderboardScreen_);
    // SoundIndexOf searches this list, so the positions it returns are those of m.sounds when the
    // snapshot was taken.
    s.soundIds = m.sounds;
    return s;
}

}  // namespace mt
