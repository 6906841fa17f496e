// The night theme and the sound switch.
#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

// Loads a game at level 12 in daylight with sound on, then flips the theme or sound switch and
// compares what the player would see or hear. Both switches are toggles, so each test depends on
// how many calls came before.
class NightAndSound : public GameFixture {
protected:
    void SetUp() override {
        // The level has to be stored before the load, which starts the game from the saved values.
        prefs.SetInt("lvl", 12);
        LoadGame();
        RunSeconds(0.5);
    }
    // Turns the sounds played since the last call into slots of the game's sound list. Taking them
    // empties the record, so each call reports only what is new. An id missing from the list comes
    // out as the list's size, so it still fails a comparison.
    std::vector<int> Played() {
        std::vector<int> out;
        for (const auto& p : sound.TakePlayed()) {
            auto it = std::find(Main().sounds.begin(), Main().sounds.end(), p.soundId);
            out.push_back(static_cast<int>(it - Main().sounds.begin()));
        }
        return out;
    }
    // Every row of the theme table, as colours and flags.
    struct Look {
        std::vector<Color> colours;
        bool isGradientShown;
        int stored;
        bool operator==(const Look&) const = default;
    };
    // Equality goes element by element, so two looks match only if the icons, board cells and pool
    // cells are the same in number and order. No cell may move between board and pool from one
    // snapshot to the next.
    Look Now() {
        MainScript& m = Main();
        Look look;
        for (SceneObject* icon : m.scene.allIcons) look.colours.push_back(icon->GetComponent<SpriteRenderer>()->color);
        for (Cell* cell : m.allBlocks) look.colours.push_back(cell->GetComponent<SpriteRenderer>()->color);
        look.colours.push_back(m.scene.retryDailyButton->GetComponent<SpriteRenderer>()->color);
        for (SceneObject* cell : Levels().pool->Children()) look.colours.push_back(cell->GetComponent<SpriteRenderer>()->color);
        look.colours.push_back(m.scene.newBG->GetComponent<SpriteRenderer>()->color);
        look.colours.push_back(m.scene.scoreText->color);
        look.isGradientShown = m.scene.newBG->FindChild("gradient")->ActiveSelf();
        look.stored = prefs.GetInt("dmIsOn");
        return look;
    }
};

TEST_F(NightAndSound, TheNightThemeColoursEveryRowAndTwiceRestoresThem) {
    Main().NightMode();  // bring every row to the day theme's own values first
    Main().NightMode();
    // Two flips have led back to day, so this is the day look as the switch itself paints it, not
    // as the launch left it.
    const Look day = Now();
    Main().NightMode();
    EXPECT_TRUE(Main().isNightMode);
    EXPECT_EQ(prefs.GetInt("dmIsOn"), 1);
    EXPECT_EQ(Main().scene.allIcons.at(3)->GetComponent<SpriteRenderer>()->color, Color::FromBytes(255, 255, 255, 194));
    EXPECT_TRUE(Main().scene.newBG->FindChild("gradient")->ActiveSelf());
    const Color score = Main().scene.scoreText->color;
    const Color night = Main().scene.scoreTextNightCol;
    // Alpha is set to 1 on both sides because the score is hidden at home and only its hue belongs
    // to the theme.
    EXPECT_EQ((Color{score.r, score.g, score.b, 1}), (Color{night.r, night.g, night.b, 1}));
    for (Cell* cell : Main().allBlocks) {
        const blockScript& b = BlockOf(cell);
        EXPECT_EQ(b.mainRend->color, b.number == 0 ? Main().nightGridCol : Main().FillColour(b.number));
    }
    EXPECT_NE(Now(), day);
    Main().NightMode();
    EXPECT_EQ(Now(), day);
}

TEST_F(NightAndSound, TheHiddenScoreOfTheHomeScreenStaysHidden) {
    ASSERT_EQ(Main().gameScreen, GameScreen::AtHome);
    // Taken from the running game rather than assumed to be 0; the theme may change the hue but
    // not this.
    const float hidden = Main().scene.scoreText->color.a;
    Main().NightMode();
    EXPECT_EQ(Main().scene.scoreText->color.a, hidden);
    Main().NightMode();
    EXPECT_EQ(Main().scene.scoreText->color.a, hidden);
}

TEST_F(NightAndSound, SwitchingSoundOnIsHeardAndOffIsSilent) {
    // Drops whatever the launch played, so the silence checked below is about the switch alone.
    sound.TakePlayed();
    Main().SoundOnOff();
    EXPECT_FALSE(Main().isSoundOn);
    EXPECT_TRUE(Played().empty());
    // The stored flag is inverted: 1 means muted, 0 means audible.
    EXPECT_EQ(prefs.GetInt("soundOff"), 1);
    EXPECT_TRUE(Main().scene.soundOff->ActiveSelf());
    EXPECT_FALSE(Main().scene.soundOn->ActiveSelf());
    Main().ButtonPressedSound(10);
    EXPECT_TRUE(Played().empty());
    Main().SoundOnOff();
    EXPECT_EQ(Played(), (std::vector<int>{0}));
    EXPECT_EQ(prefs.GetInt("soundOff"), 0);
    Main().ButtonPressedSound(10);
    EXPECT_EQ(Played(), (std::vector<int>{10}));
    EXPECT_THROW(Main().ButtonPressedSound(15), std::out_of_range);
}

}  // namespace

// Has no setup of its own, because the choices must be stored before the one load that reads them.
class NightAndSoundLaunch : public GameFixture {};

TEST_F(NightAndSoundLaunch, StoredChoicesComeBackAtLaunch) {
    prefs.SetInt("dmIsOn", 1);
    prefs.SetInt("soundOff", 1);
    prefs.SetInt("lvl", 12);
    LoadGame();
    RunSeconds(0.5);
    EXPECT_TRUE(Main().isNightMode);
    EXPECT_FALSE(Main().isSoundOn);
    EXPECT_TRUE(sound.TakePlayed().empty());
    // Without an empty cell the colour check in the loop would pass without testing anything.
    bool sawEmpty = false;
    for (Cell* cell : Main().allBlocks) {
        if (BlockOf(cell).number == 0) {
            sawEmpty = true;
            EXPECT_EQ(BlockOf(cell).mainRend->color, Main().nightGridCol);
        }
    }
    EXPECT_TRUE(sawEmpty);
}

}  // namespace mt::testing
