// Readability of what a player sees, measured on the rendered picture: for every text and
// control on the screen, the frame is drawn once with it and once without it; the pixels that
// change are its own, the pixels of the second frame under them are what it is drawn on. The
// contrast between the two (WCAG relative luminance) must reach 4.5:1 for text, 3:1 for large
// text, numbers and icons, on the home screen, the play screen and the popups, by day and by
// night.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/view_transform.h"
#include "render/cairo/cairo_painter.h"
#include "render/scene_renderer.h"
#include "scene/addresses.h"
#include "tests/support/game_fixture.h"

namespace mt::testing {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kPixelsPerUnit = kHeight / 20.0f;  // the camera shows 20 units top to bottom

float Channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b); }
float Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
std::string Hex(Color c) {
    char s[8];
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::snprintf(s, sizeof s, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return s;
}
std::string PathOf(const SceneObject* o) {
    std::string path = o->name;
    for (const SceneObject* p = o->Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

// Numbers (scores, counts, prices, "+20") are read as large figures.
bool IsNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == ' ' || ch == '\n';
    });
}
// The smallest size a label's text is drawn at, in pixels of the 540 x 960 picture.
float SmallestPixelSize(const TextLabel& label) {
    float percent = 100;
    const std::string& text = label.Text();
    for (std::size_t at = text.find("<size="); at != std::string::npos; at = text.find("<size=", at + 1)) {
        percent = std::min(percent, std::strtof(text.c_str() + at + 6, nullptr));
    }
    return label.fontSize * percent / 100 * std::fabs(label.Object().LossyScale().y) * kPixelsPerUnit;
}
// WCAG's large text: 18 pt (24 px), or 14 pt (18.7 px) bold.
bool IsLargeText(const TextLabel& label) {
    const float px = SmallestPixelSize(label);
    return px >= 24 || (label.isBold && px >= 18.7f);
}

struct Finding {
    std::string what, text;
    Color colour, background;
    float ratio = 0, needed = 0;
};

class Contrast_ : public GameFixture {
protected:
    CairoCanvas canvas{kWidth, kHeight};
    // Only what lies in this subtree is measured (a popup: what it dims is not meant to be read).
    const SceneObject* within = nullptr;
    // Left out of the measure.
    const SceneObject* skipped = nullptr;

    std::vector<unsigned char> Draw() {
        RenderScene(engine, canvas.GetPainter(), kWidth, kHeight);
        return {canvas.Pixels(), canvas.Pixels() + static_cast<std::size_t>(canvas.Stride()) * kHeight};
    }
    Color PixelIn(const std::vector<unsigned char>& px, std::size_t at) const {
        // Premultiplied B, G, R, A; the frame is opaque (the camera clears it).
        return Color(px[at + 2] / 255.0f, px[at + 1] / 255.0f, px[at] / 255.0f, 1);
    }

    // Draws the frame with `enabled` off, and measures what it showed against what lies beneath.
    // False when it showed nothing (hidden, covered or transparent).
    bool Measure(bool& enabled, const std::vector<unsigned char>& shown, Color& colour, Color& background) {
        enabled = false;
        const std::vector<unsigned char> beneath = Draw();
        enabled = true;
        struct Px {
            int difference;
            std::size_t at;
        };
        std::vector<Px> own;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * canvas.Stride() + 4u * x;
                int d = 0;
                for (int ch = 0; ch < 3; ++ch) d += std::abs(int(shown[at + ch]) - int(beneath[at + ch]));
                if (d > 6) own.push_back({d, at});
            }
        }
        if (own.size() < 6) return false;
        // The background: the median of what lies under every pixel of the label. The colour:
        // the median of its strongest quarter (the glyphs' cores, not their antialiased edges).
        auto median = [&](const std::vector<unsigned char>& px, auto first, auto last) {
            std::vector<float> r, g, b;
            for (auto it = first; it != last; ++it) {
                const Color c = PixelIn(px, it->at);
                r.push_back(c.r), g.push_back(c.g), b.push_back(c.b);
            }
            auto mid = [](std::vector<float>& v) {
                std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
                return v[v.size() / 2];
            };
            return Color(mid(r), mid(g), mid(b), 1);
        };
        background = median(beneath, own.begin(), own.end());
        std::sort(own.begin(), own.end(), [](const Px& a, const Px& b) { return a.difference > b.difference; });
        colour = median(shown, own.begin(), own.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, own.size() / 4)));
        return true;
    }

    // Every text label and every control the player reads, measured on the current frame.
    std::vector<Finding> Findings() {
        const std::vector<unsigned char> shown = Draw();
        std::vector<Finding> out;
        auto isControl = [&](const SceneObject* o) {
            const SceneContent& c = Main().scene;
            if (o == c.dailyLBIcon || o == c.retryDailyButton) return true;
            // The divider is a thin rule, not a control.
            if (o == c.allIcons.at(icon_slot::kDivider)) return false;
            if (std::find(c.allIcons.begin(), c.allIcons.end(), o) != c.allIcons.end()) return true;
            if (o->name == "closeButton") return true;
            const SceneObject* parent = o->Parent();
            return parent && (parent == c.stageStars || parent->name == "progressBarParent");
        };
        for (SceneObject* o : engine.Objects()) {
            if (!o->ActiveInHierarchy()) continue;
            if (within && o != within && !o->IsDescendantOf(within)) continue;
            if (skipped && (o == skipped || o->IsDescendantOf(skipped))) continue;
            Finding f;
            bool* enabled = nullptr;
            if (auto* label = o->GetComponent<TextLabel>(); label && label->enabled && !label->Text().empty()) {
                enabled = &label->enabled;
                f.text = label->Text();
                f.needed = IsNumber(label->Text()) || IsLargeText(*label) ? 3.0f : 4.5f;
            } else if (!isControl(o)) {
                continue;
            } else if (auto* sprite = o->GetComponent<SpriteRenderer>(); sprite && sprite->enabled) {
                enabled = &sprite->enabled;
                f.needed = 3.0f;
            } else if (auto* image = o->GetComponent<UIImage>(); image && image->enabled) {
                enabled = &image->enabled;
                f.needed = 3.0f;
            } else {
                continue;
            }
            if (!Measure(*enabled, shown, f.colour, f.background)) continue;
            f.what = PathOf(o);
            f.ratio = Contrast(f.colour, f.background);
            out.push_back(std::move(f));
        }
        return out;
    }

    // The table row for one screen in one theme: every element below its bar, named.
    void Check(const std::string& screen) {
        for (const bool night : {false, true}) {
            if (night != Main().isNightMode) Main().NightMode();
            RunSeconds(0.1);
            const std::vector<Finding> found = Findings();
            // MT_RENDER_SHOTS=DIR keeps the pictures measured.
            if (const char* dir = std::getenv("MT_RENDER_SHOTS"); dir && *dir) {
                canvas.WritePng(std::string(dir) + "/contrast-" + screen + (night ? "-night" : "-day") + ".png");
            }
            EXPECT_GT(found.size(), 3u) << screen << ": the measure found almost nothing to measure";
            std::ostringstream failures;
            int failed = 0;
            for (const Finding& f : found) {
                if (f.ratio + 1e-3f >= f.needed) continue;
                ++failed;
                std::string text = f.text;
                std::replace(text.begin(), text.end(), '\n', ' ');
                failures << "\n  " << f.what << (text.empty() ? "" : " \"" + text + "\"") << ": "
                         << Hex(f.colour) << " on " << Hex(f.background) << " = " << f.ratio
                         << ":1, needs " << f.needed << ":1";
            }
            EXPECT_EQ(failed, 0) << screen << (night ? ", night" : ", day") << ": " << failed << " of "
                                 << found.size() << " elements too faint:" << failures.str();
        }
    }

    // Past the tutorial, on an ordinary level: the home screen as a returning player sees it.
    void LoadHome() {
        prefs.SetInt("update", 8);
        prefs.SetInt("lvl", 8);
        prefs.SetInt("coins", 37);
        LoadGame();
        RunSeconds(1.5);
    }
    void GoToPlay() {
        const Vec3 play = Main().scene.playButton->Position();
        Tap({play.x, play.y});
        RunSeconds(3.0);
    }
    // A trail held under the finger: from a numbered cell into its empty neighbours.
    void HoldTrail() {
        const auto& cells = Main().allBlocks;
        for (Cell* start : cells) {
            if (BlockOf(start).number == 0) continue;
            std::vector<Vec2> trail{{start->Position().x, start->Position().y}};
            for (int step = 0; step < 3; ++step) {
                for (Cell* next : cells) {
                    const Vec2 at{next->Position().x, next->Position().y};
                    const Vec2 last = trail.back();
                    const bool seen = std::any_of(trail.begin(), trail.end(), [&](Vec2 p) {
                        return std::fabs(p.x - at.x) < 0.1f && std::fabs(p.y - at.y) < 0.1f;
                    });
                    if (!seen && BlockOf(next).number == 0 &&
                        std::fabs(std::fabs(at.x - last.x) + std::fabs(at.y - last.y) - 1) < 0.1f) {
                        trail.push_back(at);
                        break;
                    }
                }
            }
            if (trail.size() < 3) continue;
            // The finger touches where the cells are drawn (the board is drawn enlarged).
            const Affine2 view = ViewMatrixOf(*start);
            TouchDown(view.Apply(trail.front()));
            for (std::size_t i = 1; i < trail.size(); ++i) TouchMove(view.Apply(trail[i]));
            ASSERT_EQ(Main().livePath.size(), trail.size()) << "the trail is drawn under the finger";
            return;
        }
        FAIL() << "no cell with room for a trail";
    }
    void Open(SceneObject* popup) {
        popup->transform.localScale = {1, 1, 1};
        RunSeconds(0.1);
    }
};

TEST_F(Contrast_, HomeScreen) {
    LoadHome();
    Check("home");
}

TEST_F(Contrast_, PlayScreenWithATrail) {
    LoadHome();
    GoToPlay();
    HoldTrail();
    Check("play");
}

TEST_F(Contrast_, GameOver) {
    LoadHome();
    GoToPlay();
    Main().scene.gameOverText->GetComponent<TextLabel>()->SetText("Game Over!\n<size=70%>No moves left");
    Main().YouLost();
    RunSeconds(1.0);
    Check("over");
}

TEST_F(Contrast_, HelpPanel) {
    LoadHome();
    const Vec3 help = Main().scene.allIcons.at(icon_slot::kHelp)->Position();
    Tap({help.x, help.y});
    RunSeconds(1.0);
    ASSERT_TRUE(Main().isHowToPlay);
    within = Main().scene.howToPlayPanel;
    Check("help");
}

// Level 4's tip comes up over the home screen and its board.
TEST_F(Contrast_, HomeWithTheTip) {
    prefs.SetInt("update", 8);
    prefs.SetInt("lvl", 4);
    LoadGame();
    RunSeconds(1.5);
    ASSERT_TRUE(Levels().tipActive);
    Check("tip");
}

TEST_F(Contrast_, Popups) {
    LoadHome();
    GoToPlay();
    for (SceneObject* popup : {Main().scene.popupContinue, Main().scene.ratePopup, Main().scene.popupBuyCoins}) {
        Open(popup);
        within = popup;
        Check(popup->name);
        popup->transform.localScale = {0, 0, 0};
    }
}

}  // namespace
}  // namespace mt::testing
