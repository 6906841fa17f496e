/*
 * Looks up the player record saved under one server's origin and returns its id, or an empty
 * string at the first step that fails.
 */
#include "bootstrap/online_player.h"

#include "platform/json_support.h"
#include "platform/online_leaderboard_service.h"
#include "platform/string_store.h"

namespace mt {

std::string StoredOnlinePlayerId(const StringStore& strings, std::string_view serverUrl) {
    const std::string origin = OnlineLeaderboardService::OriginOf(std::string(serverUrl));
    if (origin.empty()) return {};
    const std::optional<std::string> saved = strings.Get("online " + origin + " player");
    if (!saved) return {};
    const std::optional<json::Value> player = json::Read(*saved);
    if (!player) return {};
    // An id such as "a b" or "a#1" is rejected whole, not trimmed.
    const std::string id = json::Text(*player, "id");
    // An id the recordings can carry: one word.
    return id.find_first_of(" \t\r\n#") == std::string::npos ? id : std::string();
}

}  // namespace mt
