// The cost of the checks a frame makes before it paints, timed where it is built: the web build
// runs it under Node. A level's board of 30 blocks, quiet: the idle check (the picture recorded
// and found the one painted last), then one block sliding (recorded, boxes found, painted
// through a painter that only counts).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bootstrap/game.h"
#include "engine/engine.h"
#include "game/main_script.h"
#include "game/shipped_documents.h"
#include "platform/manual_clock.h"
#include "platform/memory_pref_store.h"
#include "platform/recording_leaderboard_service.h"
#include "platform/recording_sound_pool.h"
#include "platform/scripted_app_host.h"
#include "platform/seeded_random.h"
#include "render/painter.h"
#include "render/repaint.h"

namespace {

using namespace mt;

// A painter that draws nothing; text measures half an em a byte.
class NullPainter final : public Painter {
public:
    void Save() override { stack_.push_back(transform_); }
    void Restore() override {
        // A Restore without a matching Save leaves the transform as it is, because back() and
        // pop_back() on an empty vector are undefined.
        if (stack_.empty()) return;
        transform_ = stack_.back();
        stack_.pop_back();
    }
    void SetTransform(const Affine2& m) override { transform_ = m; }
    Affine2 GetTransform() const override { return transform_; }
    void SetGlobalAlpha(float a) override { alpha_ = a; }
    float GlobalAlpha() const override { return alpha_; }
    void BeginPath() override {}
    void MoveTo(Vec2) override {}
    void LineTo(Vec2) override {}
    void CubicTo(Vec2, Vec2, Vec2) override {}
    void Arc(Vec2, float, float, float, bool) override {}
    void ClosePath() override {}
    void Fill(Color, FillRule) override {}
    void FillLinearGradient(Vec2, Color, Vec2, Color) override {}
    void Stroke(Color, const StrokeStyle&) override {}
    void Clip(FillRule) override {}
    void Clear(Color) override {}
    void BeginLayer(float) override {}
    void EndLayer() override {}
    void DrawPicture(std::uint64_t, const Box&, float, const PictureSource&) override {}
    // The width depends only on the byte count and the font size, so no font has to be loaded:
    // four bytes at size 20 measure 0.5 * 20 * 4 = 40. A character of several UTF-8 bytes counts
    // once for each byte.
    TextMetrics MeasureText(std::string_view text, const FontStyle& font) override {
        return {0.5f * font.size * static_cast<float>(text.size()), 0.8f * font.size, 0.2f * font.size};
    }
    void FillText(std::string_view, Vec2, const FontStyle&, Color) override {}

private:
    Affine2 transform_;
    float alpha_ = 1;
    std::vector<Affine2> stack_;
};

// Reads the steady clock, which never runs backwards, and keeps fractions of a microsecond.
// Callers divide the total by their number of rounds.
double Microseconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main() {
    MemoryPrefStore prefs;
    RecordingSoundPool sound;
    RecordingLeaderboardService leaderboard;
    ScriptedAppHost app;
    ManualClock clock;
    SeededRandom random;
    random.Seed(1);
    Engine engine(Services{prefs, sound, leaderboard, app, clock, random});
    // Level 11's 6 x 5 board, every row 2 2 4 8 16 32.
    prefs.SetInt("lvl", 11);
    // The store is filled before the Game is constructed, so the saved board is already there
    // whenever start-up reads it.
    prefs.SetInt("scoreMem", 1);
    const int row[] = {2, 2, 4, 8, 16, 32};
    // The keys run from L0 to L29, and i % 6 repeats the row five times: L5 gets 32 and L6 starts
    // again with 2.
    for (int i = 0; i < 30; ++i) prefs.SetInt("L" + std::to_string(i), row[i % 6]);
    GameOptions options;
    options.levelDocument = std::string(ShippedLevelDocument());
    options.dailyDocument = std::string(ShippedDailyDocument());
    Game game(engine, options);
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) engine.Tick(1.0 / 60);
    };
    // Half a second of game time passes before play begins and three seconds after it, so that
    // start-up movement does not run into the timings.
    step(30);
    game.Main().PlayBegins();
    step(180);

    constexpr int kW = 1170, kH = 2532;
    NullPainter painter;
    Repainter repainter;
    // The first picture is painted before the clock starts, so the idle rounds have a last picture
    // to compare with and its cost stays out of their average.
    repainter.Render(engine, painter, kW, kH);
    constexpr int kRounds = 2000;
    auto start = std::chrono::steady_clock::now();
    int painted = 0;
    // No tick runs between these rounds, so the scene stays the same. The count of paints is
    // carried on into the sliding rounds and printed at the end.
    for (int i = 0; i < kRounds; ++i) painted += repainter.Render(engine, painter, kW, kH) ? 1 : 0;
    const double idle = Microseconds(start) / kRounds;

    SceneObject* block = game.Main().allBlocks.empty() ? nullptr : game.Main().allBlocks.front();
    double sliding = 0;
    // Without a block the sliding cost stays 0 and is printed as such.
    if (block) {
        const Vec3 home = block->transform.localPosition;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            // The offset is taken from home, so it never builds up: it grows from 0 to 0.49 and
            // falls back to 0 at round 50. Each round after the first therefore moves the block.
            block->transform.localPosition = {home.x + 0.01f * static_cast<float>(i % 50), home.y, home.z};
            painted += repainter.Render(engine, painter, kW, kH) ? 1 : 0;
        }
        sliding = Microseconds(start) / kRounds;
        // The block goes back home so that the steps timed next start from the board as it was.
        block->transform.localPosition = home;
    }
    start = std::chrono::steady_clock::now();
    // Only the engine's tick is timed here, with no rendering; 2000 steps are about 33 seconds of
    // game time.
    for (int i = 0; i < kRounds; ++i) step(1);
    const double stepCost = Microseconds(start) / kRounds;
    std::printf("{\"idleCheckUs\": %.1f, \"slidingBlockUs\": %.1f, \"gameStepUs\": %.1f, \"painted\": %d}\n", idle, sliding,
                stepCost, painted);
    return 0;
}
