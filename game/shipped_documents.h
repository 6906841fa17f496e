#pragma once
// The level documents the game ships with, built into the program.
#include <string_view>

namespace mt {

std::string_view ShippedLevelDocument();
std::string_view ShippedDailyDocument();

}  // namespace mt
