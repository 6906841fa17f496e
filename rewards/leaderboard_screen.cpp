/*
 * Draws one leaderboard over the game and keeps it current while it is up. Open stores the board's
 * id, colours and fills the screen and fades it in; Update draws again when the service's version
 * differs from the one Fill noted; HandleInput turns taps and the back key into Close. Fill takes
 * the service's global board when there is one and the local scores otherwise, then sizes the
 * panel to the result. The two flags `isOpen_` and `isClosing_` tell a screen that is up from one
 * fading out and one that is gone.
 */
#include "rewards/leaderboard_screen.h"

#include <algorithm>

#include "game/main_script.h"
#include "platform/utc_time.h"
#include "progress/daily_challenge.h"
#include "scene/addresses.h"

namespace mt {

namespace {

constexpr double kFadeInSeconds = 0.18;
constexpr double kFadeOutSeconds = 0.12;
constexpr float kPanelStartScale = 0.94f;
// A player's name as the name column has room for it.
constexpr std::size_t kShownNameCharacters = 11;

// A missing row, child or label all give nullptr, so callers test just the result.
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

// Without a 'T' in the text, find gives npos and the whole text is returned.
std::string ScoreDay(std::int64_t utcMillis) {
    const std::string iso = FormatIsoUtc(utcMillis);
    return iso.substr(0, iso.find('T'));
}

// A comma goes before a digit when the digits from it to the end are a multiple of three: -12000
// has five digits, so it falls at i = 2, where three are left. The sign is set aside so as not to
// count as a digit, and i > 0 keeps "123" from starting with a comma.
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

// Every daily identifier maps to the same name, since only its presence in the list is checked;
// the day comes from the challenge being played, not from the clock. The cast makes the product 64
// bits wide, as 25 days of milliseconds already exceed a 32-bit int.
std::string OnlineBoardName(const MainScript& m, const std::string& leaderboardId) {
    if (leaderboardId.empty()) return {};
    if (leaderboardId == m.leaderboardID) return "level";
    const auto& daily = m.dcLeaderboardID;
    if (std::find(daily.begin(), daily.end(), leaderboardId) == daily.end() || !m.dailyChallenge) return {};
    const DailyChallenge& dc = *m.dailyChallenge;
    return "daily-" + ScoreDay(dc.beginDailyDate + static_cast<std::int64_t>(dc.dailyChallengeNum) * kMillisPerDay);
}

// With ten rows, a top of ranks 1 to 10 and neighbours 11, 12 (the player) and 13, the top is cut
// to 7 and the result is 1 to 7, then 11 to 13.
std::vector<GlobalScoreRow> ComposeGlobalRows(const GlobalBoard& board, std::size_t rowCount) {
    std::vector<GlobalScoreRow> rows(board.top.begin(),
                                     board.top.begin() + static_cast<std::ptrdiff_t>(std::min(rowCount, board.top.size())));
    const auto me = std::find_if(board.aroundMe.begin(), board.aroundMe.end(),
                                 [](const GlobalScoreRow& row) { return row.isMe; });
    const bool isShown = std::any_of(rows.begin(), rows.end(), [](const GlobalScoreRow& row) { return row.isMe; });
    // The top stays as it is when the player is not among the neighbours, is already shown, or the
    // neighbours would leave the top no row. The last test also keeps the unsigned subtraction
    // below from wrapping.
    if (me == board.aroundMe.end() || isShown || board.aroundMe.size() >= rowCount) return rows;
    // The player's neighbours take the last rows; the ones the top already shows are not
    // shown twice.
    rows.resize(std::min(rows.size(), rowCount - board.aroundMe.size()));
    const long long lastTopRank = rows.empty() ? 0 : rows.back().rank;
    for (const GlobalScoreRow& row : board.aroundMe) {
        if (row.rank > lastTopRank && rows.size() < rowCount) rows.push_back(row);
    }
    return rows;
}

// The cut comes only on reaching one character too many, so a name of exactly the limit stays
// whole. It falls at the first byte of that character and never splits one: "Zoë Ann" cut to 3
// stops at byte 4, as "ë" takes two bytes, and gives "Zoë…". The ellipsis comes on top of the
// limit.
std::string ShortName(const std::string& name, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Every byte but a UTF-8 continuation byte starts a character.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (characters == maxCharacters) return name.substr(0, i) + "\u2026";
        ++characters;
    }
    return name;
}

void LeaderboardScreen::Open(const std::string& leaderboardId) {
    Engine& engine = GetEngine();
    // Stops a fade-out still under way, whose completion would hide the screen just opened.
    engine.TweenCore().Kill(tween_id::kLeaderboardScreen);
    board_ = leaderboardId;
    isOpen_ = true;
    isClosing_ = false;
    // The theme goes first because FillGlobal then recolours ranks and names over it.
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

// `isOpen_` stays true until the fade is over, and the first test makes a second call during the
// fade do nothing. Without a CanvasGroup there is nothing to fade, so the screen goes at once.
void LeaderboardScreen::Close() {
    if (!isOpen_ || isClosing_) return;
    isClosing_ = true;
    if (main) main->ButtonPressedSound(sound::kBack);
    Engine& engine = GetEngine();
    engine.TweenCore().Kill(tween_id::kLeaderboardScreen);
    // The opening scale may have been stopped halfway; the panel fades out at full size.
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
    // Only the start of a touch counts, so a finger held down or lifted does nothing.
    if (!touch || touch->phase != TouchPhase::Began || isClosing_) return;
    const Vec2 world = engine.MainCamera().ScreenToWorld(touch->position);
    const auto hit = engine.Physics().Pick(world, kDefaultRaycastMask);
    SceneObject* object = hit ? &hit->Object() : nullptr;
    const bool isOnPanel = object && panel && (object == panel || object->IsDescendantOf(panel));
    // A tap that hits no collider counts as beside the panel. The close button is tested by
    // itself, as it may well be part of the panel.
    if (object == closeButton || !isOnPanel) Close();
}

// The theme is applied again before filling, which clears the colours a previous global fill left
// on the rows.
void LeaderboardScreen::Update() {
    if (!isOpen_ || isClosing_) return;
    if (GetEngine().GetServices().leaderboard.GlobalScoresVersion() == shownVersion_) return;
    ApplyTheme(main && main->isNightMode);
    Fill();
}

void LeaderboardScreen::Fill() {
    static const GameSettings kDefaultSettings;
    const GameSettings& settings = main ? main->settings : kDefaultSettings;
    const LeaderboardService& service = GetEngine().GetServices().leaderboard;
    // Noted before the scores are read, so that a later change of version shows up in Update.
    shownVersion_ = service.GlobalScoresVersion();
    if (title) title->SetText(LeaderboardTitle(settings, board_));
    // The level board's scores are levels.
    if (scoreHeading)
        scoreHeading->SetText(board_ == settings.levelLeaderboardId ? "Level" : "Score");
    const GlobalBoard* global = service.GlobalScores(board_);
    SceneObject* top = panel ? panel->FindChild("top") : nullptr;
    if (SceneObject* source = top ? top->FindChild("sourceText") : nullptr) {
        // The line is for an online service that has no global board to give yet; a service that
        // is not online never shows it.
        source->SetActive(service.IsOnline() && !global);
    }
    SceneObject* heading = scoreHeading ? scoreHeading->Object().Parent() : nullptr;
    // The third column serves both kinds of board: its label is named "date" but holds the
    // player's name on a global one.
    if (TextLabel* third = LabelIn(heading, "date")) third->SetText(global ? "Player" : "Date");
    const std::size_t shown = global ? FillGlobal(*global) : FillLocal();
    if (emptyText) emptyText->Object().SetActive(shown == 0);
    if (heading) heading->SetActive(shown > 0);
    // FillLocal returns the count of all scores, which can be more than there are rows, hence the
    // limit.
    FitPanel(std::min(shown, rows.size()));
}

std::size_t LeaderboardScreen::FillGlobal(const GlobalBoard& board) {
    const std::vector<GlobalScoreRow> shown = ComposeGlobalRows(board, rows.size());
    const LeaderboardTheme& theme = main && main->isNightMode ? nightTheme : dayTheme;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SceneObject* row = rows[i];
        if (!row) continue;
        const bool isShown = i < shown.size();
        row->SetActive(isShown);
        if (!isShown) continue;
        const GlobalScoreRow& entry = shown[i];
        if (TextLabel* rank = LabelIn(row, "rank")) {
            rank->SetText(std::to_string(entry.rank) + ".");
            // Medals follow the rank, not the row, so a neighbour in a late row gets the plain
            // colour. Rank 1 gives place 0; the limit at 0 keeps a lower rank from wrapping to a
            // huge index.
            const auto place = static_cast<std::size_t>(std::max<long long>(0, entry.rank - 1));
            rank->color = place < theme.medals.size() ? theme.medals[place] : theme.rank;
        }
        if (TextLabel* score = LabelIn(row, "score")) score->SetText(GroupedDigits(entry.score));
        if (TextLabel* name = LabelIn(row, "date")) {
            name->SetText(ShortName(entry.name, kShownNameCharacters));
            // The player's own row stands out.
            name->color = entry.isMe ? theme.icon : theme.quietText;
        }
    }
    return shown.size();
}

// The rank is simply the position in the service's list, so the medal colours ApplyTheme gave by
// row already fit and are left alone.
std::size_t LeaderboardScreen::FillLocal() {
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
    return best.size();
}

// Takes one row step off the full height for each unused row: at height 6, step 0.5 and four of
// ten rows shown, six steps go and the panel is 3 high, with `top` at 1.5. The collider shrinks
// too, so a tap below the shortened panel counts as beside it.
void LeaderboardScreen::FitPanel(std::size_t rowsShown) {
    auto* sprite = panel ? panel->GetComponent<SpriteRenderer>() : nullptr;
    SceneObject* top = panel ? panel->FindChild("top") : nullptr;
    if (!sprite || !top) return;
    // Measured once, on the first fit; later the sprite holds an already cut height.
    if (fullPanelHeight_ < 0) fullPanelHeight_ = sprite->size.y;
    const bool hasStep = rows.size() >= 2 && rows[0] && rows[1];
    const float step =
        hasStep ? rows[0]->transform.localPosition.y - rows[1]->transform.localPosition.y : 0;
    // The outer limit matters with fewer than three rows in the scene: it keeps the unsigned
    // difference below from wrapping.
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
        // A heading part may carry a label, a sprite or both, so each is tried.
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
        // Medals go by row here, which is right for local scores; FillGlobal replaces them by
        // rank.
        if (TextLabel* rank = LabelIn(row, "rank")) {
            rank->color = i < theme.medals.size() ? theme.medals[i] : theme.rank;
        }
        if (TextLabel* score = LabelIn(row, "score")) score->color = theme.text;
        if (TextLabel* day = LabelIn(row, "date")) day->color = theme.quietText;
    }
}

}  // namespace mt
