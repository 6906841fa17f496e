// Numbers written and read by hand must give exactly what the C library gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace mt {
namespace {

// Holds the hand-written OneDecimalText and ParseDecimal to the C library's answers, with snprintf
// and strtof as the reference. Chosen edge cases are joined by thousands of generated ones, from
// generators with fixed seeds so that a failing run can be repeated. What ParseDecimal must refuse
// is listed by hand, since strtof accepts more than it does.
std::string PrintfOneDecimal(float value) {
    // Room for the longest finite float: a sign, 39 digits, the point and one decimal make 42
    // characters.
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

TEST(OneDecimalText, MatchesPrintfOnTiesSpecialValuesAndTheWholeRange) {
    // 0.25f is an exact tie and goes to the even 0.2, while 0.35f is stored just below 0.35 and
    // gives 0.3; rounding has to follow the stored value.
    std::vector<float> values = {0.0f, -0.0f, 0.04f, -0.04f, 0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.75f,
                                 1.25f, 2.5f, 9.95f, 23.95f, 99.95f, 1e7f, 16777216.0f, 1e18f, 1e30f,
                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    // Every exact tie k/20 near the hours the game shows, and random bit patterns.
    for (int k = -500; k <= 500; ++k) values.push_back(static_cast<float>(k) / 20.0f);
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = random();
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isnan(v)) values.push_back(v);
        values.push_back(std::uniform_real_distribution<float>(-48.0f, 48.0f)(random));
    }
    for (float v : values) EXPECT_EQ(OneDecimalText(v), PrintfOneDecimal(v)) << v;
    // Compared with fixed text because C lets libraries differ in how they print a NaN.
    EXPECT_EQ(OneDecimalText(std::numeric_limits<float>::quiet_NaN()), "nan");
    EXPECT_EQ(OneDecimalText(-std::numeric_limits<float>::quiet_NaN()), "-nan");
}

TEST(ParseDecimal, ReadsWhatStrtofReads) {
    std::vector<std::string> texts = {"0",    "-0",   "+7",    "80",     "62.5", "0.1",   ".5",    "5.",
                                      "007",  "1e3",  "1E-3",  "2.5e+1", "1e40", "1e-50", "123456789",
                                      "16777217", "0.000000000001", "3.4028235e38", "1.17549435e-38",
                                      "1234567890123456789012345", "0.1000000000000000000000001"};
    std::mt19937 random(11);
    for (int i = 0; i < 5000; ++i) {
        // Numbers with up to 7 digits and a point somewhere, as a label might hold.
        std::string digits = std::to_string(random() % 10'000'000u);
        // The point may land at either end, giving forms such as ".123" and "123.".
        digits.insert(random() % (digits.size() + 1), ".");
        texts.push_back(digits);
    }
    for (const std::string& text : texts) {
        char* end = nullptr;
        const float expected = std::strtof(text.c_str(), &end);
        // Had strtof stopped early, the expected value would belong to a part of the text.
        ASSERT_EQ(end, text.c_str() + text.size()) << text;
        const auto parsed = ParseDecimal(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        // -0 equals 0, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(*parsed), std::signbit(expected)) << text;
        EXPECT_EQ(*parsed, expected) << text;
    }
}

// strtof would take the leading space, the hexadecimal, "inf" and "nan", and would read "12%" as
// 12.
TEST(ParseDecimal, RefusesWhatIsNotAPlainDecimalNumber) {
    for (const char* text : {"", "-", "+", ".", "e5", "5e", "5e+", "1.2.3", "12%", " 5", "5 ", "0x10", "inf", "nan",
                             "--1", "1,5"}) {
        EXPECT_FALSE(ParseDecimal(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace mt
