#pragma once
// The developer log: diagnostics the game writes for its developers (never shown to players).
#include <string>
#include <vector>

#include "platform/function.h"

namespace mt {

class EngineLog {
public:
    void Write(const std::string& line) {
        lines_.push_back(line);
        if (echo_) echo_(line);
    }
    void Write(const char* line);  // a line written out in the code
    // Lines written since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    // Also hand every line to `echo` (a front end prints them to stderr).
    void SetEcho(Function<void(const std::string&)> echo) { echo_ = std::move(echo); }

private:
    std::vector<std::string> lines_;
    Function<void(const std::string&)> echo_;
};

}  // namespace mt
