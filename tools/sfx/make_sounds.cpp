// make-sounds OUTDIR: renders the game's fifteen sound effects into OUTDIR as WAV files.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "synth.h"
#include "wav.h"

namespace {

// Synthesis and the WAV writer are given this same rate; if they differed, the sounds would play
// at the wrong pitch and length.
constexpr int kSampleRate = 44100;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path outDir(argv[1]);
    std::error_code error;
    // With an error code passed in, a failure is reported below instead of thrown, and a directory
    // that already exists is no error.
    std::filesystem::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "make-sounds: cannot create %s: %s\n", outDir.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    for (const std::string& name : mt::SoundFileNames()) {
        const auto samples = mt::Synthesize(name, kSampleRate);
        // Empty samples count as a failure and skip the write. The first failure ends the run, and
        // files written before it stay.
        if (samples.empty() || !mt::WriteWav(outDir / name, samples, kSampleRate)) {
            std::fprintf(stderr, "make-sounds: cannot write %s\n",
                         (outDir / name).string().c_str());
            return 1;
        }
    }
    std::printf("make-sounds: %zu sounds in %s\n", mt::SoundFileNames().size(),
                outDir.string().c_str());
    return 0;
}
