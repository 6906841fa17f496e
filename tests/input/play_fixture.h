#pragma once
// A play screen ready for a finger, on this board (playable cell indices in reading order):
//   row 0:  [0]=2   [1]=0    gap    [2]=4
//   row 1:  [3]=0   [4]=0   [5]=0   [6]=0
//   row 2:   gap    [7]=2   [8]=0   [9]=2
//   row 3: [10]=2  [11]=0  [12]=0  [13]=2
// The bottom row keeps a pair that paths drawn in the rows above leave free, so the move search
// still finds a path and lifted paths stay committed.
#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {

class PlayFixture : public GameFixture {
protected:
    void SetUp() override {
        std::string doc = TestLevelDocument();
        const std::string level0 = "#0|40|300\n2 0 --- 4 \n0 0 0 0 \n--- 2 0 2 \n\n";
        doc.replace(0, level0.size(), "#0|40|300\n2 0 --- 4 \n0 0 0 0 \n--- 2 0 2 \n2 0 0 2 \n\n");
        LoadToPlay(doc);
    }
    void Down(int i) { TouchDown(TouchPointOf(i)); }
    void Move(int i) { TouchMove(TouchPointOf(i)); }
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
    Color Fill(int i) { return At(i)->GetComponent<SpriteRenderer>()->color; }
};

}  // namespace mt::testing
