// The simulator's script, as a bug report or a bot would hand it over: any text runs without a
// crash or undefined behaviour, a bad line ending the run as it should.
//
// The script is cut to size before it runs, so one input stays quick and never touches the
// file system: waits (`run`, `hold`, `frames`) share about a second and a half of frames, every
// other line counts against the same budget, and commands that write files (`shot`, `record`)
// or name one are left out. Commands are not listed: new ones pass through as they are.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "frontends/headless/simulator.h"
#include "tests/fuzz/fuzz_support.h"

namespace mt::fuzz {
namespace {

constexpr long long kFrameBudget = 90;
constexpr double kFrame = 1.0 / 60.0;

// Everything written to it is dropped.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Seconds as the simulator reads them, or a negative number when it would refuse them.
double Seconds(const std::string& text) {
    std::size_t used = 0;
    double value = -1;
    try {
        value = std::stod(text, &used);
    } catch (...) {
        return -1;
    }
    if (used != text.size() || !(value >= 0) || value > 1e6) return -1;
    return value;
}

long long WholeOr(const std::string& text, long long otherwise) {
    std::size_t used = 0;
    try {
        const long long v = std::stoll(text, &used, 10);
        return used == text.size() ? v : otherwise;
    } catch (...) {
        return otherwise;
    }
}

// A word that could be a file's name: a folder separator, or a name with an extension.
bool LooksLikeFile(const std::string& word) {
    if (word.find('/') != std::string::npos || word.find('\\') != std::string::npos) return true;
    const std::size_t dot = word.find('.');
    if (dot == std::string::npos) return false;
    for (std::size_t i = dot + 1; i < word.size(); ++i) {
        if (std::isalpha(static_cast<unsigned char>(word[i])) && word[i] != 'e' && word[i] != 'E') return true;
    }
    return false;
}

std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// The script as it will run: a fixed clock and seed first, then the input's lines within the
// budget.
std::string CutToSize(const std::string& script) {
    std::string out = "now 2026-12-22T08:00:00Z\nseed 1\n";
    long long budget = kFrameBudget;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line) && budget > 0;) {
        std::vector<std::string> w = Words(line.substr(0, line.find('#')));
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        if (cmd == "shot" || cmd == "record") continue;
        bool isFile = false;
        for (std::size_t i = 1; i < w.size(); ++i) isFile = isFile || LooksLikeFile(w[i]);
        if (isFile && cmd != "now") continue;
        if ((cmd == "run" || cmd == "hold") && w.size() == 2) {
            const double s = Seconds(w[1]);
            if (s >= 0) {
                long long frames = static_cast<long long>(std::ceil(s / kFrame - 1e-9));
                if (frames > budget) {
                    frames = budget;
                    char text[32];
                    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(frames) * kFrame);
                    w[1] = text;
                }
                budget -= std::max(frames, 1LL);
            }
        } else if (cmd == "frames" && w.size() == 2) {
            long long frames = WholeOr(w[1], -1);
            if (frames > budget) {
                frames = budget;
                w[1] = std::to_string(frames);
            }
            budget -= std::max(frames, 1LL);
        } else {
            // Taps, touches, keys, paths: a frame or two a word; the rest costs time of its own.
            budget -= static_cast<long long>(w.size()) + 1;
        }
        out += Join(w);
        out += '\n';
    }
    return out;
}

}  // namespace
}  // namespace mt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt::fuzz;
    const std::string script = CutToSize(std::string(reinterpret_cast<const char*>(data), size));
    NullBuffer sink;
    std::ostream out(&sink);
    std::ostream err(&sink);
    std::istringstream in(script);
    mt::Simulator simulator(mt::SimulatorOptions{});
    const int status = simulator.Run(in, out, err);
    Check(status == 0 || status == 2, "the simulator ended with status " + std::to_string(status));
    return 0;
}
