// replay_check FILE: plays a recording headless and prints one line of JSON, {"ok":true,
// "state":<the state line at its end>} or {"ok":false,"reason":"…"}; exits 0, or 2 when the
// recording was refused. The WebAssembly build runs it under Node on recordings the native
// build made, so the two builds are checked to end every recorded run on the same board.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json_support.h"
#include "replay/replay.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay_check FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay_check: cannot read %s\n", argv[1]);
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const mt::ReplayResult result = mt::ReplayRecording(text.str());
    if (!result.ok) {
        std::printf("{\"ok\":false,\"reason\":%s}\n", mt::json::Writer().Text(result.reason).Output().c_str());
        return 2;
    }
    std::printf("{\"ok\":true,\"dailyScore\":%d,\"state\":%s}\n", result.dailyScore, result.stateJson.c_str());
    return 0;
}
