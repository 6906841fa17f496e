// Player ids, tokens and names.
#include "server/players.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <vector>

namespace mt::server {

namespace {

// Decodes one UTF-8 sequence at `at`, rejecting overlong forms, surrogates and values past
// U+10FFFF. Advances `at` past it.
std::optional<char32_t> DecodeOne(std::string_view text, std::size_t& at) {
    // The cast matters because plain char may be signed: a byte such as 0xE2 would turn negative
    // and fail each range test below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads 0xC0 and 0xC1 match no branch because they could only start overlong ASCII, so
        // two-byte forms need no minimum check later.
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // The lead byte alone can't rule these out: E0 80 80 decodes to 0, and F4 90 80 80 to
    // 0x110000.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF))) {
        return std::nullopt;
    }
    if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
    at += static_cast<std::size_t>(length);
    return value;
}

// Used only for trimming. A tab or U+2028 is therefore dropped at either end of a name but refused
// inside it by IsUnprintable, while U+00A0 may stay inside.
bool IsWhiteSpace(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Characters a name may not hold anywhere: controls, line and paragraph separators, the
// invisible format characters (zero-width, direction overrides, the byte-order mark), private
// use and the noncharacters.
bool IsUnprintable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x2028 || c == 0x2029) return true;
    if (c == 0xAD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
        (c >= 0xFFF9 && c <= 0xFFFB)) {
        return true;
    }
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return true;
    // The mask ignores the plane, so the last two code points of every plane match: 0x1FFFF &
    // 0xFFFE is 0xFFFE.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return true;
    if (c >= 0xE0000 && c <= 0xE007F) return true;  // tags
    return false;
}

// sodium_bin2hex also writes a terminating zero, hence the extra byte that is popped afterwards.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

}  // namespace

// sodium_init returns 1 when it has already run, so a repeated call still counts as success.
bool InitialiseCrypto() { return sodium_init() >= 0; }

std::string NewPlayerId() {
    std::array<unsigned char, 8> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size());
}

std::string NewToken() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The macro counts the terminating zero: 44 bytes for 32 random ones. The resize below cuts it
    // off, leaving 43 characters.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
    out.resize(out.find('\0'));
    // Unlike a plain memset, this wipe isn't optimised away when the array is about to go out of
    // scope.
    sodium_memzero(bytes.data(), bytes.size());
    return out;
}

// No key or salt goes in, so the same token gives the same hash each time and a presented token
// can be matched by its hash.
std::string TokenHash(std::string_view token) {
    std::array<unsigned char, crypto_generichash_BYTES> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return Hex(hash.data(), hash.size());
}

// The result is a view into `authorization` and is valid only as long as that text. The scheme
// must match exactly, including case and the single space, and an empty token is refused.
std::optional<std::string_view> BearerToken(std::string_view authorization) {
    constexpr std::string_view scheme = "Bearer ";
    if (authorization.size() <= scheme.size() || authorization.substr(0, scheme.size()) != scheme) {
        return std::nullopt;
    }
    const std::string_view token = authorization.substr(scheme.size());
    if (token.size() > 128) return std::nullopt;
    return token;
}

// The number runs from 1000 to 9999, so the name has exactly 16 characters, just within
// kMaxNameLength. Two players can get the same name.
std::string GeneratedPlayerName() {
    return "Trailblazer " + std::to_string(1000 + randombytes_uniform(9000));
}

std::optional<std::string> NormalisePlayerName(std::string_view text) {
    struct Char {
        char32_t value;
        std::size_t begin, end;
    };
    std::vector<Char> chars;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t begin = at;
        const auto c = DecodeOne(text, at);
        if (!c) return std::nullopt;
        chars.push_back({*c, begin, at});
        // The cap counts white space too, so it bounds the work before trimming.
        if (chars.size() > 256) return std::nullopt;
    }
    std::size_t first = 0, last = chars.size();
    while (first < last && IsWhiteSpace(chars[first].value)) ++first;
    while (last > first && IsWhiteSpace(chars[last - 1].value)) --last;
    // Text that is empty or all white space ends with first equal to last. The length counts code
    // points, so 16 characters may take up to 64 bytes.
    if (last == first || last - first > kMaxNameLength) return std::nullopt;
    for (std::size_t i = first; i < last; ++i) {
        if (IsUnprintable(chars[i].value)) return std::nullopt;
    }
    // The stored byte offsets let the name be cut from the original text without encoding it
    // again.
    return std::string(text.substr(chars[first].begin, chars[last - 1].end - chars[first].begin));
}

}  // namespace mt::server
