#pragma once
// Product settings: values that belong to the product's registration rather than to the game's
// logic. Front ends may override them (the simulator and tests use the defaults).
#include <array>
#include <string>

namespace mt {

struct GameSettings {
    static std::array<std::string, 10> DailyLeaderboardIds() {
        std::array<std::string, 10> ids;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ids[i] = "merge_trails.daily_" + std::to_string(i + 1);
        }
        return ids;
    }

    // The leaderboard of the level reached, and those of the ten daily-challenge levels (1 to 10).
    std::string levelLeaderboardId = "merge_trails.level_reached";
    // "merge_trails.daily_1" ... "merge_trails.daily_10".
    std::array<std::string, 10> dailyLeaderboardIds = DailyLeaderboardIds();
    std::string privacyPolicyUrl = "https://mergetrails.example/privacy";
};

}  // namespace mt
