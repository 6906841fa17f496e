#include "engine/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mt {

namespace {

// The decimal digits of a whole number m * 2^e (m below 2^24, e up to 104), big-endian.
std::string WholeDigits(std::uint32_t m, int e) {
    std::vector<std::uint32_t> limbs{m};  // base 10^9, least significant first
    for (int i = 0; i < e; ++i) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t v = static_cast<std::uint64_t>(limb) * 2 + carry;
            limb = static_cast<std::uint32_t>(v % 1'000'000'000u);
            carry = static_cast<std::uint32_t>(v / 1'000'000'000u);
        }
        if (carry) limbs.push_back(carry);
    }
    std::string text = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs[i]);
        text.append(9 - part.size(), '0');
        text += part;
    }
    return text;
}

// Powers of ten a float holds exactly.
constexpr std::array<float, 11> kExactTens = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

std::string OneDecimalText(float value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    const float magnitude = std::abs(value);
    // A float has 24 significant bits, so ten times it is exact in a double; rounding that to
    // a whole number (half to even, the default mode) is the one rounding printf makes.
    const double tenths = std::nearbyint(static_cast<double>(magnitude) * 10.0);
    if (tenths < 9.0e18) {
        const auto whole = static_cast<std::uint64_t>(tenths);
        return sign + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
    }
    // From 2^24 on every float is a whole number.
    int exponent = 0;
    const float fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
    const auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    return sign + WholeDigits(mantissa, exponent - 24) + ".0";
}

std::optional<float> ParseDecimal(std::string_view text) {
    std::size_t pos = 0;
    const bool isNegative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    // The significant digits (up to 19 fit in 64 bits) and the power of ten they are scaled by.
    std::uint64_t digits = 0;
    int significant = 0, scale = 0, digitCount = 0;
    bool isInexact = false;  // a non-zero digit beyond the 19 kept
    auto takeDigit = [&](char ch, bool isAfterPoint) {
        ++digitCount;
        if (significant == 0 && ch == '0') {
            if (isAfterPoint) --scale;
            return;
        }
        if (significant < 19) {
            digits = digits * 10 + static_cast<std::uint64_t>(ch - '0');
            ++significant;
            if (isAfterPoint) --scale;
        } else {
            if (ch != '0') isInexact = true;
            if (!isAfterPoint) ++scale;
        }
    };
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') takeDigit(text[pos++], false);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') takeDigit(text[pos++], true);
    }
    if (digitCount == 0) return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t at = pos + 1;
        const bool isExponentNegative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            int exponent = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                exponent = std::min(exponent * 10 + (text[at] - '0'), 100000);
                ++at;
            }
            scale += isExponentNegative ? -exponent : exponent;
            pos = at;
        }
    }
    if (pos != text.size()) return std::nullopt;
    float magnitude = 0;
    if (digits == 0) {
        magnitude = 0;
    } else if (!isInexact && digits < (1u << 24) && scale >= -10 && scale <= 10) {
        // Both operands exact: one correctly rounded operation, as strtof rounds.
        const float d = static_cast<float>(digits);
        const auto power = static_cast<std::size_t>(std::abs(scale));
        magnitude = scale >= 0 ? d * kExactTens[power] : d / kExactTens[power];
    } else {
        // Longer numbers than any label uses: through a double, which may round the last bit
        // differently from strtof in rare halfway cases.
        const double d = static_cast<double>(digits);
        magnitude = static_cast<float>(scale >= 0 ? d * std::pow(10.0, scale) : d / std::pow(10.0, -scale));
    }
    return isNegative ? -magnitude : magnitude;
}

}  // namespace mt
