// A fuzz target without the fuzzer: runs every file named on the command line (every file of a
// folder named, in name order) through LLVMFuzzerTestOneInput once, each in a process of its own,
// and names every input that failed. Every build runs the kept inputs this way, so an input that
// once broke the game stays a test, with or without clang.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define MT_REPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MT_REPLAY_ASAN 1
#endif
#endif
#ifndef MT_REPLAY_ASAN
#include <sys/resource.h>
#endif

#include "tests/fuzz/fuzz_support.h"

namespace {

// One input may take this long and this much memory; beyond, it is a fault of its own.
constexpr unsigned kSecondsPerInput = 30;
constexpr unsigned long long kMemoryMegabytes = 2048;

const char* current = "";

void OnAlarm(int) {
    const char head[] = "replay: out of time on ";
    [[maybe_unused]] auto a = write(2, head, sizeof head - 1);
    [[maybe_unused]] auto b = write(2, current, std::char_traits<char>::length(current));
    [[maybe_unused]] auto c = write(2, "\n", 1);
    _exit(70);
}

#ifndef MT_REPLAY_ASAN
// Past the limit an allocation fails; the game would catch the exception and carry on, so the
// run stops here, as the fuzzer's memory limit stops it.
void OnOutOfMemory() {
    const char head[] = "replay: out of memory on ";
    [[maybe_unused]] auto a = write(2, head, sizeof head - 1);
    [[maybe_unused]] auto b = write(2, current, std::char_traits<char>::length(current));
    [[maybe_unused]] auto c = write(2, "\n", 1);
    _exit(71);
}
#endif

}  // namespace

#ifdef MT_REPLAY_ASAN
// AddressSanitizer reserves far more address space than a limit would allow: it watches the
// resident memory itself.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=2048"; }
#endif

int main(int argc, char** argv) {
#ifndef MT_REPLAY_ASAN
    rlimit limit{kMemoryMegabytes << 20, kMemoryMegabytes << 20};
    setrlimit(RLIMIT_AS, &limit);
    std::set_new_handler(OnOutOfMemory);
#endif
    signal(SIGALRM, OnAlarm);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::string> inFolder;
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) inFolder.push_back(entry.path().string());
            }
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (std::filesystem::is_regular_file(path)) {
            files.push_back(path.string());
        } else {
            std::fprintf(stderr, "replay: %s: no such file or folder (skipped)\n", argv[i]);
        }
    }
    std::vector<std::string> failed;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            failed.push_back(file);
            continue;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            current = file.c_str();
            alarm(kSecondsPerInput);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            std::exit(0);  // at exit, so that LeakSanitizer looks at this input alone
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "replay: FAILED %s\n", file.c_str());
            failed.push_back(file);
        }
    }
    std::printf("replayed %zu input%s, %zu failed\n", files.size(), files.size() == 1 ? "" : "s", failed.size());
    for (const std::string& file : failed) std::printf("  failed: %s\n", file.c_str());
    return failed.empty() ? 0 : 1;
}
