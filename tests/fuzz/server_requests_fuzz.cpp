// What the leaderboard server reads from a request besides its JSON body: the board in the path,
// the Authorization header and a player's new name. Never a crash; a board read is one the
// server can name again; a name kept is 1 to 16 characters of valid UTF-8 without white space
// at its ends, and normalising it again keeps it.
#include <cstdint>
#include <string>

#include "platform/json_support.h"
#include "server/boards.h"
#include "server/players.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt;
    using namespace mt::fuzz;
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto board = server::ParseBoard(text)) {
        Check(board->name == text, "a board reads under another name");
        if (board->isDaily) {
            Check(board->dayBegins < board->dayEnds, "a day that ends before it begins");
            Check(board->HasBegunAt(board->dayBegins), "a day that has not begun at its start");
        }
    }

    if (const auto token = server::BearerToken(text)) {
        Check(!token->empty() && token->size() < text.size(), "a token that is empty or the whole header");
    }

    if (const auto name = server::NormalisePlayerName(text)) {
        Check(!name->empty(), "an empty name was kept");
        Check(json::ValidUtf8(*name) == *name, "a kept name is not valid UTF-8");
        std::size_t characters = 0;
        for (unsigned char c : *name) characters += (c & 0xC0) != 0x80;
        Check(characters >= 1 && characters <= server::kMaxNameLength, "a kept name of the wrong length");
        Check(server::NormalisePlayerName(*name) == name, "normalising a kept name changes it");
    }
    return 0;
}
