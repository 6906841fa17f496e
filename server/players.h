#pragma once
// Anonymous players: their ids, bearer tokens (kept only as a hash) and display names.
#include <optional>
#include <string>
#include <string_view>

namespace mt::server {

// Calls sodium_init; false when libsodium cannot start (no source of randomness).
bool InitialiseCrypto();

// 16 hex digits from libsodium's random source.
std::string NewPlayerId();
// 32 random bytes as unpadded base64url (43 characters).
std::string NewToken();
// The BLAKE2b-256 hash of a token, as hex: the only form of a token the server keeps.
std::string TokenHash(std::string_view token);
// The token of an "Authorization: Bearer <token>" header, if it has that form.
std::optional<std::string_view> BearerToken(std::string_view authorization);

// "Trailblazer 4821": a name for a new player, who may change it.
std::string GeneratedPlayerName();

inline constexpr std::size_t kMaxNameLength = 16;  // characters (code points)

// The name as shown: valid UTF-8 with the surrounding white space trimmed, 1 to 16 characters,
// none of them a control, format or separator character. Nothing for anything else.
std::optional<std::string> NormalisePlayerName(std::string_view text);

}  // namespace mt::server
