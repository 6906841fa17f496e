#pragma once
// Product settings: values that belong to the product's registration rather than to the game's
// logic. Front ends may override them (the simulator and tests use the defaults).
#include <array>
#include <string>

namespace mt {

struct GameSettings {
    // The leaderboard of the level reached, and those of the ten daily-challenge levels (1 to 10).
    std::string levelLeaderboardId = "merge_trails.level_reached";
    std::array<std::string, 10> dailyLeaderboardIds = {
        "merge_trails.daily_1", "merge_trails.daily_2", "merge_trails.daily_3",
        "merge_trails.daily_4", "merge_trails.daily_5", "merge_trails.daily_6",
        "merge_trails.daily_7", "merge_trails.daily_8", "merge_trails.daily_9",
        "merge_trails.daily_10"};
    std::string privacyPolicyUrl = "https://mergetrails.example/privacy";
};

}  // namespace mt
