#pragma once
// Numbers as the headless game's script language (and so a recording) writes them: the whole
// text read as one number, or nothing.
#include <optional>
#include <string>

namespace mt {

std::optional<long long> ScriptWhole(const std::string& text);
std::optional<double> ScriptDecimal(const std::string& text);

}  // namespace mt
