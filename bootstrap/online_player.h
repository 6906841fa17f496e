#pragma once
// The online player's id, as the online leaderboards' client keeps it in its string store: the
// id that names the player in every attempt's seed once the server has given one.
#include <string>
#include <string_view>

namespace mt {

class StringStore;

// "" while the client has no player for that server.
std::string StoredOnlinePlayerId(const StringStore& strings, std::string_view serverUrl);

}  // namespace mt
