#include "rewards/leaderboard_screen.h"

#include <algorithm>

#include "game/main_script.h"
#include "platform/utc_time.h"
#include "scene/addresses.h"

namespace mt {

namespace {

constexpr double kFadeInSeconds = 0.18;
constexpr double kFadeOutSeconds = 0.12;
constexpr float kPanelStartScale = 0.94f;

TextLabel* LabelIn(SceneObject* row, const char* name) {
    SceneObject* child = row ? row->FindChild(name) : nullptr;
    return child ? child->GetComponent<TextLabel>() : nullptr;
}

void Tint(SceneObject* object, Color colour) {
    if (auto* sprite = object ? object->GetComponent<SpriteRenderer>() : nullptr)
        sprite->color = colour;
}

}  // namespace

std::string LeaderboardTitle(const GameSettings& settings, const std::string& leaderboardId) {
    if (leaderboardId == settings.levelLeaderboardId) return "Level reached";
    const auto& daily = settings.dailyLeaderboardIds;
    const auto it = std::find(daily.begin(), daily.end(), leaderboardId);
    if (it != daily.end()) return "Daily challenge " + std::to_string(it - daily.begin() + 1);
    return "Leaderboard";
}

std::string ScoreDay(std::int64_t utcMillis) {
    const std::string iso = FormatIsoUtc(utcMillis);
    return iso.substr(0, iso.find('T'));
}

std::string GroupedDigits(long long score) {
    const std::string text = std::to_string(score);
    const bool isNegative = !text.empty() && text.front() == '-';
    const std::size_t first = isNegative ? 1 : 0;
    const std::size_t digits = text.size() - first;
    std::string out = isNegative ? "-" : "";
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) out += ',';
        out += text[first + i];
    }
    return out;
}

void LeaderboardScreen::Open(const std::string& leaderboardId) {
    Engine& engine = GetEngine();
    engine.TweenCore().Kill(tween_id::kLeaderboardScreen);
    board_ = leaderboardId;
    isOpen_ = true;
    isClosing_ = false;
    ApplyTheme(main && main->isNightMode);
    Fill();
    SceneObject& screen = Object();
    screen.SetActive(true);
    if (auto* group = screen.GetComponent<CanvasGroup>()) {
        group->alpha = 0;
        engine.Tween().Fade(*group, 1, kFadeInSeconds).SetId(tween_id::kLeaderboardScreen);
    }
    if (panel) {
        panel->transform.localScale = {kPanelStartScale, kPanelStartScale, 1};
        engine.Tween().Scale(*panel, 1, kFadeInSeconds).SetId(tween_id::kLeaderboardScreen);
    }
}

void LeaderboardScreen::Close() {
    if (!isOpen_ || isClosing_) return;
    isClosing_ = true;
    if (main) main->ButtonPressedSound(sound::kBack);
    Engine& engine = GetEngine();
    engine.TweenCore().Kill(tween_id::kLeaderboardScreen);
    if (panel) panel->transform.localScale = {1, 1, 1};
    auto done = [this] {
        Object().SetActive(false);
        isOpen_ = false;
        isClosing_ = false;
    };
    if (auto* group = Object().GetComponent<CanvasGroup>()) {
        engine.Tween().Fade(*group, 0, kFadeOutSeconds).SetId(tween_id::kLeaderboardScreen).OnComplete(done);
    } else {
        done();
    }
}

void LeaderboardScreen::HandleInput() {
    Engine& engine = GetEngine();
    const Input& input = engine.GetInput();
    if (input.GetKeyDown(Key::Escape)) {
        Close();
        return;
    }
    const auto touch = input.GetTouch(0);
    if (!touch || touch->phase != TouchPhase::Began || isClosing_) return;
    const Vec2 world = engine.MainCamera().ScreenToWorld(touch->position);
    const auto hit = engine.Physics().Pick(world, kDefaultRaycastMask);
    SceneObject* object = hit ? &hit->Object() : nullptr;
    const bool isOnPanel = object && panel && (object == panel || object->IsDescendantOf(panel));
    if (object == closeButton || !isOnPanel) Close();
}

void LeaderboardScreen::Fill() {
    static const GameSettings kDefaultSettings;
    const GameSettings& settings = main ? main->settings : kDefaultSettings;
    if (title) title->SetText(LeaderboardTitle(settings, board_));
    // The level board's scores are levels.
    if (scoreHeading)
        scoreHeading->SetText(board_ == settings.levelLeaderboardId ? "Level" : "Score");
    const std::vector<ScoreEntry> best = GetEngine().GetServices().leaderboard.BestScores(board_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SceneObject* row = rows[i];
        if (!row) continue;
        const bool isShown = i < best.size();
        row->SetActive(isShown);
        if (!isShown) continue;
        const ScoreEntry& entry = best[i];
        if (TextLabel* rank = LabelIn(row, "rank")) rank->SetText(std::to_string(i + 1) + ".");
        if (TextLabel* score = LabelIn(row, "score")) score->SetText(GroupedDigits(entry.score));
        if (TextLabel* day = LabelIn(row, "date"))
            day->SetText(ScoreDay(entry.reportedAtUtcMillis));
    }
    if (emptyText) emptyText->Object().SetActive(best.empty());
    if (SceneObject* heading = scoreHeading ? scoreHeading->Object().Parent() : nullptr) {
        heading->SetActive(!best.empty());
    }
    FitPanel(std::min(best.size(), rows.size()));
}

void LeaderboardScreen::FitPanel(std::size_t rowsShown) {
    auto* sprite = panel ? panel->GetComponent<SpriteRenderer>() : nullptr;
    SceneObject* top = panel ? panel->FindChild("top") : nullptr;
    if (!sprite || !top) return;
    if (fullPanelHeight_ < 0) fullPanelHeight_ = sprite->size.y;
    const bool hasStep = rows.size() >= 2 && rows[0] && rows[1];
    const float step =
        hasStep ? rows[0]->transform.localPosition.y - rows[1]->transform.localPosition.y : 0;
    const std::size_t slots = std::min(std::max(rowsShown, kSmallestPanelRows), rows.size());
    const float height = fullPanelHeight_ - step * static_cast<float>(rows.size() - slots);
    sprite->size.y = height;
    if (auto* collider = panel->GetComponent<BoxCollider2D>()) collider->size.y = height;
    top->transform.localPosition.y = height / 2;
}

void LeaderboardScreen::ApplyTheme(bool isNight) {
    const LeaderboardTheme& theme = isNight ? nightTheme : dayTheme;
    Tint(backdrop, theme.backdrop);
    Tint(panel, theme.panel);
    Tint(icon, theme.icon);
    Tint(closeButton, theme.text);
    if (title) title->color = theme.text;
    if (SceneObject* heading = scoreHeading ? scoreHeading->Object().Parent() : nullptr) {
        for (SceneObject* part : heading->Children()) {
            if (auto* label = part->GetComponent<TextLabel>()) label->color = theme.quietText;
            Tint(part, theme.rule);
        }
    }
    if (emptyText) emptyText->color = theme.quietText;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SceneObject* row = rows[i];
        // Every other row carries a faint stripe, so the eye follows a row across.
        Tint(row ? row->FindChild("stripe") : nullptr, i % 2 == 0 ? theme.stripe : kClear);
        if (TextLabel* rank = LabelIn(row, "rank")) {
            rank->color = i < theme.medals.size() ? theme.medals[i] : theme.rank;
        }
        if (TextLabel* score = LabelIn(row, "score")) score->color = theme.text;
        if (TextLabel* day = LabelIn(row, "date")) day->color = theme.quietText;
    }
}

}  // namespace mt
