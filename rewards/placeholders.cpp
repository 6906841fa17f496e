// Coins and leaderboards before they land: each placeholder is replaced by its own file.
#include "game/block_script.h"
#include "game/main_script.h"

namespace mt {

// Placeholder until leaderboards land.
void MainScript::SendScoreToLeaderboard() {}
// Placeholder until leaderboards land.
Routine MainScript::AuthenticateUser() { co_return; }
// Placeholder until leaderboards land.
Routine MainScript::ShowLeaderboard() { co_return; }

}  // namespace mt
