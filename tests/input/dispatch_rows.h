#pragma once
// The tap dispatcher's rows as the game's chain of tests on a target code is written down, kept
// here apart from the game's own table so that a slip in either one shows: row number, how the
// code is compared, and the integer (range) it must come to. z x 10, x 100, x 1000 are computed
// in single precision and rounded halves to even, as the game computes them.
#include <array>
#include <cmath>

namespace mt::testing {

enum class CodeForm { Exact, R10, R100, R1000 };

struct ExpectedRow {
    int row;
    CodeForm form;
    long low;
    long high;
};

inline constexpr std::array<ExpectedRow, 22> kExpectedRows = {{
    {1, CodeForm::Exact, 8, 8},         // play
    {2, CodeForm::R100, 99, 99},        // ray blocker
    {3, CodeForm::Exact, 3, 3},         // sound on/off
    {4, CodeForm::Exact, 7, 7},         // privacy policy
    {5, CodeForm::R1000, 770, 775},     // coin store buttons
    {6, CodeForm::Exact, 4, 4},         // help
    {7, CodeForm::Exact, 2, 2},         // night mode
    {8, CodeForm::R10, 23, 23},         // leaderboards
    {9, CodeForm::R100, 71, 71},        // rate
    {10, CodeForm::R100, 72, 72},       // not now
    {11, CodeForm::R10, 99, 99},        // continue offer
    {12, CodeForm::R100, 41, 41},       // buy a continue
    {13, CodeForm::R100, 43, 43},       // close
    {14, CodeForm::R100, 27, 27},       // daily challenge
    {15, CodeForm::R10, 5, 7},          // quick buys
    {16, CodeForm::Exact, 9, 9},        // reset
    {17, CodeForm::R10, 96, 96},        // daily retry offer
    {18, CodeForm::R100, 81, 81},       // pay a daily retry
    {19, CodeForm::R100, 82, 82},       // close the daily retry
    {20, CodeForm::Exact, 11, 11},      // undo
    {21, CodeForm::Exact, 6, 6},        // go
    {22, CodeForm::Exact, 10, 10},      // back
}};

// The first row whose test the code meets, 0 for none (row 23, the cell tap, takes any code
// and is not counted).
inline int ExpectedRowOf(float z) {
    for (const ExpectedRow& r : kExpectedRows) {
        bool meets = false;
        switch (r.form) {
            case CodeForm::Exact: meets = z == static_cast<float>(r.low); break;
            case CodeForm::R10: {
                const long v = std::lrint(z * 10.0f);
                meets = v >= r.low && v <= r.high;
                break;
            }
            case CodeForm::R100: {
                const long v = std::lrint(z * 100.0f);
                meets = v >= r.low && v <= r.high;
                break;
            }
            case CodeForm::R1000: {
                const long v = std::lrint(z * 1000.0f);
                meets = v >= r.low && v <= r.high;
                break;
            }
        }
        if (meets) return r.row;
    }
    return 0;
}

}  // namespace mt::testing
