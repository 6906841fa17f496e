// A recording as the leaderboard server receives it with a daily score: any bytes replay without
// a crash or undefined behaviour, and a refusal says why in one line.
//
// A recording's first line is made this build's own (so the fuzzer reaches the lines after it)
// and frame counts are cut to a few frames, so one input stays quick.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "game/shipped_documents.h"
#include "platform/project_version.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt;
    using namespace mt::fuzz;
    if (size > 64 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::string cut;
    long long frames = 0;
    bool isFirst = true;
    for (std::string line; std::getline(in, line);) {
        if (isFirst && line.rfind(kRecordingFormat, 0) == 0) {
            line = std::string(kRecordingFormat) + " " + std::to_string(kRecordingFormatVersion) + " " +
                   std::string(kProjectVersion) + " " + DocumentsHash(ShippedLevelDocument(), ShippedDailyDocument());
        }
        isFirst = false;
        if (line.rfind("frames ", 0) == 0) {
            if (frames >= 120) continue;
            const std::string count = line.substr(7);
            const bool isNumber = !count.empty() && count.size() < 6 && count.find_first_not_of("0123456789") == std::string::npos;
            const long long n = isNumber ? std::min(std::stoll(count), 120 - frames) : 1;
            frames += n;
            line = "frames " + std::to_string(n);
        } else if (line.rfind("dt ", 0) == 0) {
            if (++frames > 120) continue;
        }
        cut += line + "\n";
    }
    const ReplayResult result = ReplayRecording(cut);
    if (!result.ok) {
        Check(!result.reason.empty(), "a refusal without a reason");
        Check(result.reason.find('\n') == std::string::npos, "a reason of more than one line");
    }
    return 0;
}
