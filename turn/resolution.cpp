// Path resolution: every committed path of a turn becomes a mover, a copy of its start block
// that slides along the path, absorbs the further merge cells it passes (combos) and lands on
// the path's last cell, which doubles. The movers of a turn run one after another; points,
// floating texts and the progress bar follow each step, and the last landing closes the
// resolution.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/view_transform.h"
#include "game/block_script.h"
#include "game/level_reader.h"
#include "game/main_script.h"
#include "progress/daily_challenge.h"
#include "turn/turn_cells.h"
#include "scene/addresses.h"

namespace mt {

using turn::SetLabel;
using turn::ShowNumber;

namespace {

// One cell step of a mover, and the extra step into the first point of every leg.
constexpr double kSecondsPerCell = 0.15;
// Every merge is marked by a short punch of the mover.
constexpr double kPunchSeconds = 0.3;
constexpr Vec3 kPunch{0.1f, 0.1f, 0};
constexpr int kPunchVibrato = 5;
constexpr float kPunchElasticity = 0;
// Movers live on the layer touch picking ignores; their own probes see only the cells' layer.
constexpr int kMoverLayer = kIgnoreRaycastLayer;
constexpr int kCellLayerMask = LayerBit(0);
constexpr Vec2 kProbeOffset{0.2f, 0.2f};
constexpr float kProbeDistance = 1000;
// The mover's number label sits where the cell template centres it (the template's label is
// centred on the cell, so the mover's number stays in the middle of the block).
constexpr Vec3 kMoverLabelPosition{0, 0, 0};
constexpr float kUndoUnavailableAlpha = 0.4f;
constexpr float kUndoAvailableAlpha = 0.75f;
constexpr double kProgressSeconds = 0.2;

// What a mover knows of its own path: the cell it lands on should no cell be found under it
// (the resolution always closes).
class MoverLanding : public ComponentOf<MoverLanding> {
public:
    Cell* lastCell = nullptr;
};

Vec3 LocalOf(const Cell* cell) { return cell->transform.localPosition; }

std::vector<Vec3> LocalPoints(const std::vector<Cell*>& cells) {
    std::vector<Vec3> points;
    points.reserve(cells.size());
    for (const Cell* cell : cells) {
        if (cell) points.push_back(LocalOf(cell));
    }
    return points;
}

// The undo icon's sprite, if the scene has one in its slot.
SpriteRenderer* UndoIconSprite(const MainScript& m) {
    if (m.scene.allIcons.size() <= icon_slot::kUndo) return nullptr;
    SceneObject* icon = m.scene.allIcons[icon_slot::kUndo];
    return icon ? icon->GetComponent<SpriteRenderer>() : nullptr;
}

// The board cell under a mover: the cell found a little up and right of its centre, on the
// cells' layer. The cells of the board in play are the only colliders there that a mover can
// stand on, so they are looked at first; only when none of them is under the point does the
// engine's ray cast search the whole scene.
Cell* CellUnder(const MainScript& m, const SceneObject& mover) {
    const Vec3 p = mover.Position();
    const Vec2 probe = Vec2{p.x, p.y} + kProbeOffset;
    for (Cell* cell : m.allBlocks) {
        if (!cell || cell->IsDestroyed() || (LayerBit(cell->layer) & kCellLayerMask) == 0) continue;
        auto* collider = cell->GetComponent<BoxCollider2D>();
        if (!collider || !collider->enabled || !collider->ContainsWorldPoint(probe)) continue;
        if (cell->ActiveInHierarchy()) return cell;
    }
    const auto hit = mover.GetEngine().Physics().Raycast(probe, {0, 0}, kProbeDistance, kCellLayerMask);
    if (!hit || !hit->collider) return nullptr;
    Cell* cell = &hit->collider->Object();
    return cell->GetComponent<blockScript>() ? cell : nullptr;
}

// A cell's connector ("pathing") back behind its cell in the drawing colour.
constexpr Vec3 kHiddenTrailPosition{0, 0, 0.01f};
constexpr int kHiddenTrailOrder = -6;
void HideTrail(SpriteRenderer& trail, Color colour) {
    trail.Object().transform.localPosition = kHiddenTrailPosition;
    trail.sortingOrder = kHiddenTrailOrder;
    trail.color = colour;
}

float Progress(int scores, int targetScore) {
    return targetScore != 0 ? static_cast<float>(scores) / static_cast<float>(targetScore) : 1.0f;
}

}  // namespace

void MainScript::ResetPathing(Cell* cell) {
    SceneObject* path = cell ? cell->FindChild("pathing") : nullptr;
    if (!path) return;
    if (auto* sprite = path->GetComponent<SpriteRenderer>()) {
        HideTrail(*sprite, scene.pathingCol);
    } else {
        path->transform.localPosition = kHiddenTrailPosition;
    }
}

void MainScript::BlocksMove() {
    SceneTweens& tweens = Tween();
    TweenEngine& core = GetEngine().TweenCore();

    if (areYouSure) AreYouSure();

    // The tutorial finger leaves as the blocks move.
    SpriteRenderer* fingerSprite = scene.finger ? scene.finger->GetComponent<SpriteRenderer>() : nullptr;
    const bool isFingerShown = fingerSprite && fingerSprite->color.a > 0.5f;
    if (levelNumber == 0 && isFingerShown) {
        tweens.Fade(*fingerSprite, 0, 0.1);
        core.Kill(tween_id::kFingerLevel0);
    } else if (levelNumber == 2 || (levelNumber == 3 && isFingerShown)) {
        if (fingerSprite) tweens.Fade(*fingerSprite, 0, 0.1);
        core.Kill(tween_id::kFingerLevel2And3);
    }

    if (SpriteRenderer* undo = UndoIconSprite(*this)) tweens.Fade(*undo, kUndoUnavailableAlpha, 0.4);

    basesCompleted = 0;
    blocksMoverSeriesTime = 0;
    lastTurnPositions.clear();
    lastTurnPositions.reserve(allBlocks.size());
    lastTurnScore = scores;
    lastTurnStage = levelManager ? levelManager->currentStage : 0;

    // The board as it was, for undo; the trails come off the drawn paths.
    boardModel.ReadWithoutLayout(*this);
    for (int i = 0; i < boardModel.CellCount(); ++i) {
        Cell* cell = allBlocks.at(static_cast<std::size_t>(i));
        const blockScript& block = boardModel.BlockAt(i);
        lastTurnPositions.push_back(boardModel.CellAt(i).number);
        if (block.pathRend) {
            HideTrail(*block.pathRend, scene.pathingCol);
        } else {
            ResetPathing(cell);
        }
        if (block.number == 0) {
            ResetBlockColour(cell);
        } else if (block.mainRend) {
            block.mainRend->color = FillColour(block.number);
        } else {
            PaintCell(cell, FillColour(block.number));
        }
    }

    const std::size_t pathCount = std::min(startBlocks.size(), completedPaths.size());
    for (std::size_t i = 0; i < pathCount; ++i) {
        Cell* start = startBlocks[i];
        const std::vector<Cell*>& path = completedPaths[i];
        if (!start || path.empty()) continue;
        blockScript& startBlock = BlockOf(start);

        // The mover: a copy of the start block, out of reach of touches and of its own probes.
        SceneObject& mover = GetEngine().Instantiate(*start);
        mover.layer = kMoverLayer;
        // A travelling block passes over the cells: its fill and its number are drawn together
        // above every cell and every cell's number.
        if (auto* group = mover.GetComponent<SortingGroup>()) {
            group->sortingOrder = sort_order::kMover;
        } else {
            mover.AddComponent<SortingGroup>().sortingOrder = sort_order::kMover;
        }
        tempMovers.push_back(&mover);
        // Off the board, it is still drawn where the board is.
        if (const ViewTransform* view = ViewTransformOf(*start)) mover.AddComponent<ViewTransform>().follow = view;
        mover.AddComponent<MoverLanding>().lastCell = path.back();
        blockScript& moverBlock = BlockOf(&mover);
        moverBlock.score = AddSaturating(moverBlock.score, 2LL * startBlock.number);
        // A mover casts no shadow (a fade over no time: clear before it is first drawn).
        if (SceneObject* shadow = mover.FindChild("shadow")) {
            if (auto* sprite = shadow->GetComponent<SpriteRenderer>()) sprite->color.a = 0;
        }
        mover.transform.localPosition = LocalOf(start);

        // From now on the start cell looks empty; its number goes at the end of the turn.
        ResetBlockColour(start);
        SetLabel(startBlock, "");

        if (moverBlock.numText) moverBlock.numText->Object().transform.localPosition = kMoverLabelPosition;

        // The first leg, start cell through the first merge cell, then its punch.
        const double firstLeg = static_cast<double>(path.size()) * kSecondsPerCell;
        Sequence& sequence = core.NewSequence();
        sequence.Append(tweens.LocalPath(mover, LocalPoints(path), firstLeg));
        sequence.SetDelay(blocksMoverSeriesTime);
        sequence.Append(tweens.PunchScale(mover, kPunch, kPunchSeconds, kPunchVibrato, kPunchElasticity));
        SceneObject* moverObject = &mover;
        sequence.OnComplete([this, moverObject] { UpdateNewBlock(moverObject); });
        blocksMoverSeriesTime += static_cast<float>(firstLeg + kPunchSeconds);

        // One leg per combo segment; each merges as the mover sets off from its merge cell.
        if (i < allComboPaths.size()) {
            for (const std::vector<Cell*>& segment : allComboPaths[i]) {
                const double leg = static_cast<double>(segment.size() + 1) * kSecondsPerCell;
                mt::Tween& comboLeg = tweens.LocalPath(mover, LocalPoints(segment), leg);
                comboLeg.OnStart([this, moverObject] { RemoveComboBlock(moverObject); });
                sequence.Append(comboLeg);
                sequence.Append(tweens.PunchScale(mover, kPunch, kPunchSeconds, kPunchVibrato, kPunchElasticity));
                blocksMoverSeriesTime += static_cast<float>(leg + kPunchSeconds);
            }
        }
    }

    for (auto& slot : allComboPaths) slot.clear();
    startBlocks.clear();

    // Without a single mover no landing would ever close the resolution: close it now.
    if (tempMovers.empty()) BlocksMoveAction();
}

void MainScript::RemoveComboBlock(SceneObject* mover) {
    if (!mover) return;
    Cell* merged = CellUnder(*this, *mover);
    if (!merged) return;  // nothing under the mover: no combo
    blockScript& mergeBlock = BlockOf(merged);
    blockScript& moverBlock = BlockOf(mover);
    const int value = Doubled(mergeBlock.number);

    // The caption counts the combos of the whole turn; past the last caption the last repeats.
    if (scene.scoreText && scene.floatingComboScore) {
        const int c = scene.scoreText->CharacterCount();
        SceneObject& label = GetEngine().Instantiate(*scene.floatingComboScore, &scene.scoreText->Object());
        label.transform.localPosition = {-0.125f * static_cast<float>(c) - 1.7f, -0.15f, 0};
        std::string caption;
        if (!comboTexts.empty()) {
            const int last = static_cast<int>(comboTexts.size()) - 1;
            caption = comboTexts[static_cast<std::size_t>(std::clamp(comboMultiplier - 1, 0, last))];
        }
        if (auto* text = label.GetComponent<TextLabel>()) {
            text->SetText(caption + "\n+" + std::to_string(5 * comboMultiplier) + "!");
        }
    }

    // The points count the combos of this mover.
    scores = AddSaturating(scores, 5LL * moverBlock.combo);
    ButtonPressedSound(sound::kBlockScored);
    ButtonPressedSound(sound::kComboScored);
    if (scene.scoreText) {
        scene.scoreText->SetText(std::to_string(scores));
        scene.scoreText->ForceLayout();
    }
    comboMultiplier += 1;
    moverBlock.combo += 1;

    ShowNumber(*this, mover, value);
    ResetBlockColour(merged);
    SetLabel(mergeBlock, "");
    moverBlock.score = AddSaturating(moverBlock.score, 2LL * value);
    if (scene.progressBar) Tween().Fill(*scene.progressBar, Progress(scores, targetScore), kProgressSeconds);
}

void MainScript::UpdateNewBlock(SceneObject* mover) {
    if (!mover) return;
    Cell* end = CellUnder(*this, *mover);
    if (!end) {
        // Nothing found under the mover: it lands on its path's last cell all the same.
        if (auto* landing = mover->GetComponent<MoverLanding>()) end = landing->lastCell;
    }
    blockScript& moverBlock = BlockOf(mover);

    if (end) {
        blockScript& endBlock = BlockOf(end);
        if (endBlock.isPathEnd) {
            endBlock.number = Doubled(endBlock.number);
            ShowNumber(*this, end, endBlock.number);
            endBlock.isPathEnd = false;
        }
        endBlock.isFree = true;
    }

    if (scene.scoreText) {
        scene.scoreText->SetText(std::to_string(moverBlock.score));
        // The count of the last layout: still the total on display.
        const int c = scene.scoreText->CharacterCount();
        if (scene.floatingScore) {
            SceneObject& label = GetEngine().Instantiate(*scene.floatingScore, &scene.scoreText->Object());
            label.transform.localPosition = {0.25f * static_cast<float>(c) + 0.5f, 0, 0};
            if (auto* text = label.GetComponent<TextLabel>()) {
                text->SetText("+" + std::to_string(moverBlock.score));
            }
        }
    }

    scores = AddSaturating(scores, moverBlock.score);
    ButtonPressedSound(sound::kBlockScored);
    if (scene.scoreText) {
        scene.scoreText->SetText(std::to_string(scores));
        scene.scoreText->ForceLayout();
    }

    auto it = std::find(tempMovers.begin(), tempMovers.end(), mover);
    if (it != tempMovers.end()) tempMovers.erase(it);
    GetEngine().Destroy(mover);
    if (tempMovers.empty()) BlocksMoveAction();

    if (scene.progressBar) Tween().Fill(*scene.progressBar, Progress(scores, targetScore), kProgressSeconds);
}

void MainScript::BlocksMoveAction() {
    if (!movingComplete) {
        movingComplete = true;
        if (SpriteRenderer* undo = UndoIconSprite(*this)) Tween().Fade(*undo, kUndoAvailableAlpha, 0.2);
        if (onDailyChallenge) {
            // A daily challenge has no stage target: a new best only shows.
            const int levelNum = dailyChallenge ? dailyChallenge->currentLevelNum : 0;
            const int best = Prefs().GetInt("dcHigh_" + std::to_string(levelNum));
            if (scores > best && scene.highScoreText) {
                scene.highScoreText->SetText("<size=75%>Highscore<size=100%>\n" + std::to_string(scores));
            }
            TurnAction(false);
        } else if (scores < targetScore) {
            TurnAction(false);
            if (0.88f * static_cast<float>(targetScore) < static_cast<float>(scores)) {
                GetEngine().TweenCore().Play(tween_id::kProgressBar);
            }
        } else {
            // The stage is done: the end of turn comes from the stage progression.
            if (levelManager) levelManager->NextStage();
            ButtonPressedSound(sound::kLevelWin);
        }
    }
    for (SceneObject* mover : tempMovers) GetEngine().Destroy(mover);
    tempMovers.clear();
    canUndo = true;
}

}  // namespace mt
