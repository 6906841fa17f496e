// Corner shaping of the rounded-square tiles: small layouts of tiles with colliders, the corner
// flags each tile ends up with, the preview tool, and the how-to-play squares that use them.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "screens/tile_corners.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_levels.h"

namespace mt::testing {
namespace {

// Corner flags as the material holds them.
struct Corners {
    int tl, tr, br, bl, invert;
    bool operator==(const Corners&) const = default;
};

std::string ToString(const Corners& c) {
    return "TL " + std::to_string(c.tl) + " TR " + std::to_string(c.tr) + " BR " +
           std::to_string(c.br) + " BL " + std::to_string(c.bl) + " Invert " +
           std::to_string(c.invert);
}

Corners CornersOf(const Material& m) {
    auto flag = [&m](const char* key) { return static_cast<int>(m.GetFloat(key, -1)); };
    return {flag("_TL"), flag("_TR"), flag("_BR"), flag("_BL"), flag("_Invert")};
}

constexpr Corners kRounded{1, 1, 1, 1, 0};
constexpr Corners kNoFill{0, 0, 0, 0, 1};

// A layout, row 0 on top: 'S' a solid tile, 'G' a gap tile, anything else nothing. The tile at
// (column, row) is the one looked at.
struct CornerCase {
    const char* name;
    std::vector<std::string> rows;
    int column, row;
    Corners expected;
};

void PrintTo(const CornerCase& c, std::ostream* os) {
    *os << c.name;
}

const CornerCase kCornerCases[] = {
    {"LoneSolidKeepsEveryCorner", {"S"}, 0, 0, kRounded},
    {"WestOfAPairSquaresItsRightCorners", {"SS"}, 0, 0, {1, 0, 0, 1, 0}},
    {"EastOfAPairSquaresItsLeftCorners", {"SS"}, 1, 0, {0, 1, 1, 0, 0}},
    {"TopOfAStackSquaresItsBottomCorners", {"S", "S"}, 0, 0, {1, 1, 0, 0, 0}},
    {"OnlyADiagonalNeighbourLeavesItRounded", {".S", "S."}, 0, 1, kRounded},
    {"AGapIsNoNeighbour", {"GSG", "SGS", "GSG"}, 1, 0, {1, 1, 1, 1, 0}},
    {"MiddleOfABlockIsSquareAllRound", {"SSS", "SSS", "SSS"}, 1, 1, {0, 0, 0, 0, 0}},
    {"GapWithNorthNorthEastAndEastFillsTopRight", {"SS", "GS"}, 0, 1, {0, 1, 0, 0, 1}},
    {"GapWithNorthAndEastButNoNorthEastFillsNothing", {"S.", "GS"}, 0, 1, kNoFill},
    {"GapFillsBottomRight", {"GS", "SS"}, 0, 0, {0, 0, 1, 0, 1}},
    {"GapFillsBottomLeft", {"SG", "SS"}, 1, 0, {0, 0, 0, 1, 1}},
    {"GapFillsTopLeft", {"SS", "SG"}, 1, 1, {1, 0, 0, 0, 1}},
    {"GapInsideARingFillsAllFour", {"SSS", "SGS", "SSS"}, 1, 1, {1, 1, 1, 1, 1}},
    {"LoneGapFillsNothing", {"G"}, 0, 0, kNoFill},
};

class TileCorners : public EngineFixture, public ::testing::WithParamInterface<CornerCase> {
protected:
    // Board cells: a unit grid, scale 0.93, one shared material, colliders on layer 0.
    SceneObject* Build(const CornerCase& c) {
        shared = std::make_shared<Material>();
        shared->SetFloat("_Radius", 0.4f);
        SceneObject* looked = nullptr;
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            for (std::size_t col = 0; col < c.rows[row].size(); ++col) {
                const char kind = c.rows[row][col];
                if (kind != 'S' && kind != 'G') continue;
                SceneObject& tile = engine.CreateObject("tile");
                tile.transform.localPosition = {static_cast<float>(col) + 3,
                                                2 - static_cast<float>(row), 0};
                tile.transform.localScale = {0.93f, 0.93f, 1};
                auto& sprite = tile.AddComponent<SpriteRenderer>();
                sprite.enabled = false;
                sprite.sharedMaterial = shared;
                tile.AddComponent<BoxCollider2D>();
                tile.AddComponent<TileManager>(kind == 'S', Color(0.2f, 0.4f, 0.6f, 1),
                                               LayerBit(0));
                if (static_cast<int>(col) == c.column && static_cast<int>(row) == c.row) {
                    looked = &tile;
                }
            }
        }
        Step();  // the tiles start
        return looked;
    }
    std::shared_ptr<Material> shared;
};

TEST_P(TileCorners, CornerFlags) {
    const CornerCase& c = GetParam();
    SceneObject* tile = Build(c);
    ASSERT_NE(tile, nullptr);
    auto* manager = tile->GetComponent<TileManager>();
    auto* sprite = tile->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(manager->thisMaterial);
    EXPECT_EQ(manager->thisMaterial.get(), sprite->ActiveMaterial());
    EXPECT_NE(manager->thisMaterial, shared);  // its own copy: neighbours do not overwrite it
    EXPECT_EQ(manager->allMaterial, shared);
    EXPECT_EQ(shared->GetFloat("_Radius"), 0.25f);
    const Corners got = CornersOf(*manager->thisMaterial);
    EXPECT_EQ(got, c.expected) << "got " << ToString(got) << ", expected " << ToString(c.expected);
    // Loading showed the tile in its colour; only solid tiles collide.
    EXPECT_TRUE(sprite->enabled);
    EXPECT_EQ(sprite->color, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(tile->GetComponent<BoxCollider2D>()->enabled, manager->isActive);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TileCorners, ::testing::ValuesIn(kCornerCases),
                         [](const ::testing::TestParamInfo<CornerCase>& info) {
                             return std::string(info.param.name);
                         });

class TileCornersMisc : public EngineFixture {};

TEST_F(TileCornersMisc, ProbesSeeOnlyTheLayersOfTheMask) {
    // A solid neighbour on another layer counts for nothing.
    SceneObject& a = engine.CreateObject("a");
    a.AddComponent<SpriteRenderer>();
    a.AddComponent<BoxCollider2D>();
    SceneObject& b = engine.CreateObject("b");
    b.layer = 5;
    b.transform.localPosition = {1, 0, 0};
    b.AddComponent<SpriteRenderer>();
    b.AddComponent<BoxCollider2D>();
    auto& manager = a.AddComponent<TileManager>(true, kWhite, LayerBit(0));
    b.AddComponent<TileManager>(true, kWhite, LayerBit(5));
    Step();
    EXPECT_EQ(CornersOf(*manager.thisMaterial), kRounded);
    EXPECT_FALSE(manager.HasNeighbour(TileManager::E));
}

TEST_F(TileCornersMisc, MaterialManagerWritesItsControlsIntoTheMaterial) {
    SceneObject& preview = engine.CreateObject("preview");
    auto& manager = preview.AddComponent<MaterialManager>();
    manager.roundedSquare = std::make_shared<Material>();
    manager.TopLeftToggle.isOn = true;
    manager.BottomRightToggle.isOn = true;
    manager.RoundnessSlider.value = 0.4f;
    Step();  // at start
    EXPECT_EQ(CornersOf(*manager.roundedSquare), (Corners{1, 0, 1, 0, 0}));
    EXPECT_EQ(manager.roundedSquare->GetFloat("_Radius"), 0.4f);

    manager.TopLeftToggle.isOn = false;
    manager.TopRightToggle.isOn = true;
    manager.BottomLeftToggle.isOn = true;
    manager.InvertToggle.isOn = true;
    manager.RoundnessSlider.value = 0.1f;
    manager.UpdateMaterial();  // a control changed
    EXPECT_EQ(CornersOf(*manager.roundedSquare), (Corners{0, 1, 1, 1, 1}));
    EXPECT_EQ(manager.roundedSquare->GetFloat("_Radius"), 0.1f);
}

// ---- The how-to-play squares

class HowToSquares : public GameFixture {};

TEST_F(HowToSquares, TheRowOfSquaresIsRoundedOnlyAtItsEndsAndTapsPassThemBy) {
    prefs.SetInt("update", 8);
    LoadGame(TestLevelDocument());
    AttachTileManagers(engine, game->Content());
    AttachTileManagers(engine, game->Content());  // a second call adds nothing
    RunSeconds(0.3);
    Main().HowToPlay();  // the panel opens: its squares start
    RunSeconds(0.8);

    const auto& squares = Main().scene.howToSquares;
    ASSERT_GE(squares.size(), 2u);
    for (std::size_t i = 0; i < squares.size(); ++i) {
        SCOPED_TRACE("square " + std::to_string(i));
        SceneObject& square = *squares[i];
        int managers = 0;
        for (const auto& component : square.Components())
            managers += dynamic_cast<TileManager*>(component.get()) ? 1 : 0;
        EXPECT_EQ(managers, 1);
        const Material* m = square.GetComponent<SpriteRenderer>()->ActiveMaterial();
        ASSERT_NE(m, nullptr);
        const int left = i == 0 ? 1 : 0;
        const int right = i + 1 == squares.size() ? 1 : 0;
        EXPECT_EQ(CornersOf(*m), (Corners{left, right, right, left, 0}));
        EXPECT_NEAR(square.GetComponent<SpriteRenderer>()->color.a, 1.0f,
                    1e-4f);  // faded in as before
        // A tap on a square lands on the panel behind it, never on the square.
        const Vec3 at = square.Position();
        auto hit = engine.Physics().Pick({at.x, at.y});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->Object(), Main().scene.howToPlayPanel);
    }
    // The board cells share the material and keep their rounded corners.
    EXPECT_EQ(
        CornersOf(*game->Content().cellTemplate->GetComponent<SpriteRenderer>()->ActiveMaterial()),
        kRounded);
}

}  // namespace
}  // namespace mt::testing
