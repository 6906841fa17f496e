#pragma once
// The play screen of the test document's level 0, ready for a finger:
//   row 0:  [0]=2  [1]=0   gap    [2]=4
//   row 1:  [3]=0  [4]=0  [5]=0  [6]=0
//   row 2:   gap   [7]=2  [8]=0  [9]=2
// (playable cell indices in reading order). The move search is left saying "a path remains",
// so lifted paths stay committed until a test says otherwise.
#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {

class PlayFixture : public GameFixture {
protected:
    void SetUp() override {
        LoadGame(TestLevelDocument());
        RunSeconds(0.5);
        // The play screen as play begins leaves it: the play button is gone.
        Main().playButton->SetActive(false);
        Main().gameScreen = GameScreen::AtPlay;
        Main().isLegalMove = true;
    }
    Cell* At(int i) { return Main().allBlocks.at(static_cast<std::size_t>(i)); }
    Vec2 Where(int i) {
        const Vec3 p = At(i)->Position();
        return {p.x, p.y};
    }
    void Down(int i) { TouchDown(Where(i)); }
    void Move(int i) { TouchMove(Where(i)); }
    void Path(std::initializer_list<int> cells) {
        auto it = cells.begin();
        Down(*it);
        for (++it; it != cells.end(); ++it) Move(*it);
        TouchUp();
    }
    std::vector<int> Indices(const std::vector<Cell*>& cells) {
        std::vector<int> out;
        for (Cell* c : cells) {
            auto it = std::find(Main().allBlocks.begin(), Main().allBlocks.end(), c);
            out.push_back(it == Main().allBlocks.end() ? -1 : static_cast<int>(it - Main().allBlocks.begin()));
        }
        return out;
    }
    std::vector<int> Sounds() {
        std::vector<int> out;
        for (const auto& p : sound.TakePlayed()) {
            auto it = std::find(Main().sounds.begin(), Main().sounds.end(), p.soundId);
            out.push_back(static_cast<int>(it - Main().sounds.begin()));
        }
        return out;
    }
    Color Fill(int i) { return At(i)->GetComponent<SpriteRenderer>()->color; }
};

}  // namespace mt::testing
