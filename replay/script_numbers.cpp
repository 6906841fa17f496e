/*
 * Wraps the standard library's number parsing so that a text counts only when the parser consumes
 * it to the last character; a parse that throws gives nothing.
 */
#include "replay/script_numbers.h"

namespace mt {

std::optional<long long> ScriptWhole(const std::string& text) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used, 10);
    } catch (...) {
        return std::nullopt;
    }
    // `used` is where parsing stopped: "12x" gives 2 of 3.
    if (used == 0 || used != text.size()) return std::nullopt;
    return value;
}

std::optional<double> ScriptDecimal(const std::string& text) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (...) {
        return std::nullopt;
    }
    if (used == 0 || used != text.size()) return std::nullopt;
    return value;
}

}  // namespace mt
