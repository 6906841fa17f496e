// Board cells: the colour rule, and what Hide, Show, Clean and SetNumber leave behind.
#include <stdexcept>

#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

// Checks what a single board cell shows and remembers after its own calls, without building a
// board. The fixture starts the game for one frame and takes the first cell of the level pool,
// which is still there because the board comes later. Tests then call SetNumber, Show, Hide or
// Clean on it and read the renderers, collider and fields straight back. The theme is switched by
// setting Main().isNightMode by hand, which shows at the next call that picks a colour.
class Cells : public GameFixture {
protected:
    void SetUp() override {
        LoadGame();
        Step();
        // A cell of the level pool, as the board builder takes it.
        cell = &BlockOf(Levels().pool->Child(0));
    }
    Color Fill() const { return cell->mainRend->color; }
    blockScript* cell = nullptr;
};

// The fill index is log2(number) - 1, so 2 takes colour 0, 8 takes 2 and 2048 takes 10. Text has
// the day number colour on 2 and 4 and the light one on 8 and 2048.
struct NumberCase {
    int number;
    int colourIndex;
    bool isLightText;
};

class ColourRule : public Cells, public ::testing::WithParamInterface<NumberCase> {};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.number; }

TEST_P(ColourRule, FillByLog2AndTextColourByValue) {
    const NumberCase& c = GetParam();
    cell->SetNumber(c.number);
    EXPECT_EQ(cell->number, c.number);
    EXPECT_EQ(cell->numText->Text(), std::to_string(c.number));
    EXPECT_EQ(Fill(), Main().blockColours.at(static_cast<std::size_t>(c.colourIndex)));
    EXPECT_EQ(cell->numText->color, c.isLightText ? Main().scene.numberTextLight : Main().scene.dayNumberCol);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ColourRule,
                         ::testing::Values(NumberCase{2, 0, false}, NumberCase{4, 1, false},
                                           NumberCase{8, 2, true}, NumberCase{2048, 10, true}));

TEST_F(Cells, NumbersPast2048TakeTheLastColourAndNumbersBelowTwoHaveNone) {
    // 1 << 30 is the largest power of two an int holds.
    for (int big : {4096, 1 << 20, 1 << 30}) {
        cell->SetNumber(big);
        EXPECT_EQ(Fill(), Main().blockColours.back()) << big;
        EXPECT_EQ(cell->numText->Text(), std::to_string(big));
    }
    // By the log2 rule 1 would land on index -1, and 0 and -2 have no logarithm, so the call
    // throws instead of picking a colour.
    for (int bad : {1, 0, -2}) {
        EXPECT_THROW(cell->SetNumber(bad), std::out_of_range) << bad;
    }
}

TEST_F(Cells, EmptyCellsAreWhiteByDayAndNightGridColourByNight) {
    cell->Show();
    EXPECT_EQ(Fill(), kWhite);
    Main().isNightMode = true;
    cell->Show();
    EXPECT_EQ(Fill(), Color::FromBytes(255, 255, 255, 200));
    EXPECT_TRUE(cell->boxColl->enabled);
    EXPECT_TRUE(cell->pathRend->enabled);
    EXPECT_TRUE(cell->shadowRend->enabled);
}

TEST_F(Cells, HideKeepsTheFillsHueAndShowReplacesIt) {
    cell->SetNumber(16);
    const Color fill = Fill();
    // The plate under the fill (dark at night) goes and comes back with the cell: a gap of the
    // board shows the background, not a dark square.
    SceneObject* underlay = cell->Object().FindChild("underlay");
    ASSERT_NE(underlay, nullptr);
    auto* plate = underlay->GetComponent<SpriteRenderer>();
    ASSERT_NE(plate, nullptr);
    cell->Hide();
    // Hide clears the alpha alone. Show does not bring the old fill back: the colour of 16 gives
    // way to white.
    EXPECT_EQ(Fill(), (Color{fill.r, fill.g, fill.b, 0}));
    EXPECT_FALSE(cell->boxColl->enabled);
    EXPECT_FALSE(cell->pathRend->enabled);
    EXPECT_FALSE(cell->shadowRend->enabled);
    EXPECT_FALSE(plate->enabled);
    cell->Show();
    EXPECT_EQ(Fill(), kWhite);
    EXPECT_TRUE(plate->enabled);
}

TEST_F(Cells, CleanEmptiesANumberedCellAndOnlyFlattensAnEmptyOne) {
    cell->SetNumber(16);
    cell->isPathEnd = cell->isPathStart = true;
    cell->isFree = false;
    cell->score = 40;
    cell->combo = 3;
    cell->Clean();
    EXPECT_EQ(cell->number, 0);
    EXPECT_EQ(cell->numText->Text(), "");
    EXPECT_EQ(Fill(), kWhite);
    EXPECT_FALSE(cell->isPathEnd || cell->isPathStart);
    EXPECT_TRUE(cell->isFree);
    EXPECT_EQ(cell->score, 0);
    // The combo of an emptied cell restarts at 1, not 0.
    EXPECT_EQ(cell->combo, 1);
    EXPECT_EQ(cell->Object().transform.localScale, (Vec3{0.93f, 0, 0.93f}));

    // An empty cell keeps its path flags and its fill.
    cell->isPathEnd = true;
    // A grey that is neither theme's empty colour, so a repaint by Clean would show.
    cell->mainRend->color = {0.5f, 0.5f, 0.5f, 1};
    cell->isFree = false;
    cell->Clean();
    EXPECT_TRUE(cell->isPathEnd);
    EXPECT_EQ(Fill(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(cell->isFree);
}

TEST_F(Cells, ResetBlockColourTakesTheThemesEmptyColour) {
    cell->SetNumber(8);
    Main().isNightMode = true;
    Main().ResetBlockColour(&cell->Object());
    EXPECT_EQ(Fill(), Main().nightGridCol);
    EXPECT_EQ(cell->number, 8);  // only the colour changes
}

}  // namespace
}  // namespace mt::testing
