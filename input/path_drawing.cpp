// Drawing paths with one finger: start on a numbered cell, extend through empty cells and cells
// holding the number looked for, take back by moving onto the previous cell, lift to trim and
// commit; a long press takes a drawn path back; tile selection after a bought continue.
#include <algorithm>
#include <cmath>
#include <limits>

#include "game/block_script.h"
#include "game/main_script.h"
#include "scene/addresses.h"

namespace mt {

namespace {

constexpr float kLongPressSeconds = 0.25f;

template <class T>
bool Contains(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

Vec2 LocalXY(const SceneObject* o) { return {o->transform.localPosition.x, o->transform.localPosition.y}; }

}  // namespace

SpriteRenderer* MainScript::ConnectorOf(Cell* cell) const {
    SceneObject* path = cell ? cell->FindChild("pathing") : nullptr;
    return path ? path->GetComponent<SpriteRenderer>() : nullptr;
}

void MainScript::HideConnector(Cell* cell) {
    if (SpriteRenderer* connector = ConnectorOf(cell)) {
        connector->Object().transform.localPosition = {0, 0, 0.01f};
        connector->sortingOrder = -6;
    }
}

void MainScript::PaintCell(Cell* cell, Color colour) {
    if (auto* sprite = cell ? cell->GetComponent<SpriteRenderer>() : nullptr) sprite->color = colour;
}

void MainScript::RepaintCell(Cell* cell) {
    const int number = BlockOf(cell).number;
    if (number != 0) {
        PaintCell(cell, FillColour(number));
    } else {
        ResetBlockColour(cell);
    }
}

void MainScript::CellTap(Cell* cellObject) {
    blockScript& cell = BlockOf(cellObject);
    // Arm the long press that takes a drawn path back.
    if (movingFinished && !tapStarted && !cell.isFree) {
        pathToRemove = -1;
        for (std::size_t j = 0; j < completedPaths.size(); ++j) {
            if (Contains(completedPaths[j], cellObject)) pathToRemove = static_cast<int>(j);
        }
        if (pathToRemove == -1) {
            for (std::size_t j = 0; j < allComboPaths.size(); ++j) {
                for (const auto& segment : allComboPaths[j]) {
                    if (Contains(segment, cellObject)) pathToRemove = static_cast<int>(j);
                }
            }
        }
        tapStarted = true;
        tapTimer = 0;
        return;
    }
    // Choosing the two tiles a bought continue removes.
    if (movingFinished && cell.number >= 1 && rewardedAd) {
        auto it = std::find(changeTiles.begin(), changeTiles.end(), cellObject);
        if (it != changeTiles.end()) {
            changeTiles.erase(it);
            PaintCell(cellObject, FillColour(cell.number));
        } else if (changeTiles.size() <= 1) {
            PaintCell(cellObject, scene.pathingCol);
            changeTiles.push_back(cellObject);
            if (changeTiles.size() == 2) RewardedAdRemoveTiles();
        }
        return;
    }
    // A path starts.
    if (movingFinished && !hasLost) {
        currentBlock = &cell;
        if (cell.isFree && cell.number >= 1) {
            helpShakeTimer = 0;
            pathNumber = cell.number;
            lastPos = LocalXY(cellObject);
            cell.isFree = false;
            livePath.push_back(cellObject);
            basesCompleted += 1;
            PaintCell(cellObject, scene.pathingCol);
            ButtonPressedSound(sound::kPathStart);
        }
    }
}

void MainScript::PathMoved() {
    SceneObject* hit = PickTouch();
    if (!hit) return;
    blockScript* block = hit->GetComponent<blockScript>();
    if (!block) return;
    currentBlock = block;

    // Back onto the cell before the last one: the last one is taken back.
    if (livePath.size() >= 2) {
        const Vec3 d = hit->transform.localPosition - livePath[livePath.size() - 2]->transform.localPosition;
        if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) {
            Cell* last = livePath.back();
            blockScript& l = BlockOf(last);
            resetComboPath = false;
            if (l.number != 0) {  // a merge cell
                basesCompleted -= 1;
                // The number looked for when it was entered (half of today's; at the largest
                // cell there is nothing to halve).
                pathNumber = l.number;
                if (!completedPaths.empty()) {
                    const std::size_t i = completedPaths.size() - 1;
                    if (!comboBlocks.at(i).empty()) comboBlocks.at(i).pop_back();
                    if (!allComboPaths.at(i).empty()) allComboPaths.at(i).pop_back();
                    if (basesCompleted == 1) completedPaths.erase(completedPaths.begin() + static_cast<std::ptrdiff_t>(i));
                }
                PaintCell(last, FillColour(l.number));
            } else {
                ResetBlockColour(last);
            }
            if (!comboPath.empty()) comboPath.pop_back();
            if (comboPath.empty() && basesCompleted >= 3 && !completedPaths.empty()) {
                const auto& slot = allComboPaths.at(completedPaths.size() - 1);
                if (!slot.empty()) comboPath = slot.back();
            }
            HideConnector(last);
            l.isFree = true;
            livePath.pop_back();
            lastPos = LocalXY(hit);
            return;
        }
    }

    // One step on, orthogonally, onto a free cell that is empty or holds the number looked for.
    const Vec2 at = LocalXY(hit);
    const long steps = std::lrint(std::fabs(lastPos.x - at.x) + std::fabs(lastPos.y - at.y));
    if (steps != 1 || !block->isFree || (block->number != 0 && block->number != pathNumber)) return;
    if (resetComboPath) {
        comboPath.clear();
        resetComboPath = false;
    }
    livePath.push_back(hit);
    if (basesCompleted >= 2) comboPath.push_back(hit);
    if (block->number == pathNumber) {  // a merge cell
        if (basesCompleted >= 2) {
            const std::size_t i = completedPaths.size() - 1;
            allComboPaths.at(i).push_back(comboPath);
            comboBlocks.at(i).push_back(hit);
            resetComboPath = true;
        } else {
            completedPaths.push_back(livePath);
        }
        basesCompleted += 1;
        // Past the largest cell a path can look for nothing more (no cell holds the largest int).
        pathNumber = block->number >= kMaxCellNumber ? std::numeric_limits<int>::max() : block->number * 2;
    }
    ButtonPressedSound(sound::kPathStep);
    if (SpriteRenderer* connector = ConnectorOf(hit)) {
        const Vec3 p = hit->Position();
        connector->Object().SetPosition({(p.x + lastPos.x) / 2, (p.y + lastPos.y) / 2, 14});
        connector->sortingOrder = 0;
    }
    lastPos = at;
    block->isFree = false;
    PaintCell(hit, scene.pathingCol);
}

void MainScript::PathEnded() {
    tapTimer = 0;
    tapStarted = false;
    // Trim back to the last merge cell; a path without one goes whole.
    for (std::size_t n = livePath.size(); n > 0; --n) {
        const std::size_t j = n - 1;
        Cell* cell = livePath[j];
        blockScript& block = BlockOf(cell);
        if (block.number != 0 && livePath.size() > 1) break;
        ResetBlockColour(cell);
        HideConnector(cell);
        if (j == 0) RepaintCell(cell);
        block.isFree = true;
        livePath.erase(livePath.begin() + static_cast<std::ptrdiff_t>(j));
    }
    if (!livePath.empty()) {
        Cell* last = livePath.back();
        if (livePath.size() >= 2) {
            if (SpriteRenderer* connector = ConnectorOf(last)) {
                const Vec3 a = last->Position();
                const Vec3 b = livePath[livePath.size() - 2]->Position();
                connector->Object().SetPosition({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
            }
        }
        BlockOf(livePath[0]).isPathStart = true;
        startBlocks.push_back(livePath[0]);
        for (Cell* cell : livePath) {
            PaintCell(cell, scene.completedPathCol);
            if (SpriteRenderer* connector = ConnectorOf(cell)) connector->color = scene.completedPathCol;
        }
        BlockOf(last).isFree = false;
        BlockOf(last).isPathEnd = true;
        livePath.clear();
        BeginPF();
        // With no further path, or with every path slot of the turn taken, the turn resolves.
        const bool isFull = completedPaths.size() >= static_cast<std::size_t>(kComboSlots);
        if (!isLegalMove || isFull) {
            movingFinished = false;
            movingComplete = false;
            BlocksMove();
        }
        livePath.clear();
        comboPath.clear();
    }
    pathNumber = 0;
    basesCompleted = 0;
}

void MainScript::LongPressStep() {
    if (!tapStarted) return;
    tapTimer += static_cast<float>(GetEngine().DeltaTime());
    if (tapTimer <= kLongPressSeconds || pathToRemove < 0) return;
    const std::size_t p = static_cast<std::size_t>(pathToRemove);
    if (p >= completedPaths.size()) return;
    auto release = [this](Cell* cell) {
        ResetPathing(cell);
        blockScript& block = BlockOf(cell);
        block.isFree = true;
        RepaintCell(cell);
        block.isPathEnd = false;
        block.isPathStart = false;
    };
    for (Cell* cell : completedPaths[p]) release(cell);
    for (const auto& segment : allComboPaths.at(p)) {
        for (Cell* cell : segment) release(cell);
    }
    allComboPaths.erase(allComboPaths.begin() + static_cast<std::ptrdiff_t>(p));
    allComboPaths.emplace_back();
    comboBlocks.at(p).clear();
    if (!completedPaths[p].empty()) {
        auto it = std::find(startBlocks.begin(), startBlocks.end(), completedPaths[p][0]);
        if (it != startBlocks.end()) startBlocks.erase(it);
    }
    completedPaths.erase(completedPaths.begin() + static_cast<std::ptrdiff_t>(p));
    tapTimer = 0;
    tapStarted = false;
}

}  // namespace mt
