#pragma once
// Numbers as text without the C formatting and scanning functions, whose long-double paths
// would make the web build much larger. The results are exactly those of the C library.
#include <optional>
#include <string>
#include <string_view>

namespace mt {

// The text printf("%.1f") makes of the value: rounded half to even on the exact binary value,
// "-0.0" for small negatives, "inf", "-inf", "nan" and "-nan" for the special values.
std::string OneDecimalText(float value);

// A plain decimal number as strtof reads it when it takes the whole text: optional sign,
// digits with an optional point, an optional exponent ("12", "-0.5", "62.5", "1e3", ".5").
// Nothing for anything else, including the forms strtof would also take (leading spaces,
// hexadecimal, "inf", "nan").
std::optional<float> ParseDecimal(std::string_view text);

}  // namespace mt
