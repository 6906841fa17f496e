// The server tests' stand-in for merge-trails-replay: reads a FakeRecording on stdin and
// prints the verdict it names, or misbehaves as it asks.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

int main() {
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(std::cin, line);) {
        const auto space = line.find(' ');
        // The split is at the first space, so a value such as a reason may contain spaces. A line
        // without a space is skipped.
        if (space != std::string::npos) fields[line.substr(0, space)] = line.substr(space + 1);
    }
    // This comes before any misbehaviour, so the pid is known even of a process that hangs. The
    // temporary stream closes at the end of the statement, which puts the text in the file.
    if (!fields["pidfile"].empty()) std::ofstream(fields["pidfile"]) << getpid() << "\n";
    const std::string act = fields["act"];
    if (act == "crash") std::abort();
    if (act == "hang") {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (act == "spin") {
        // volatile makes each step a real read and write, so the compiler cannot drop the loop.
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
    }
    if (act == "allocate") {
        // 1 GB in 1 MB pieces, each touched: far over the limit the tests set.
        std::vector<std::unique_ptr<char[]>> pieces;
        for (int i = 0; i < 1024; ++i) {
            pieces.emplace_back(new char[1 << 20]);
            // Writing to the memory makes the system back it with real pages; allocating alone
            // might not.
            std::memset(pieces.back().get(), i, 1 << 20);
        }
    }
    if (act == "slow") std::this_thread::sleep_for(std::chrono::seconds(1));
    if (act == "garbage") {
        std::cout << "this is not a verdict\n";
        // The status is 0, so only the text shows that something is wrong.
        return 0;
    }
    nlohmann::json verdict{{"ok", act != "refuse"},
                           {"reason", act != "refuse"        ? ""
                                      : fields["reason"].empty() ? "made by another build"
                                                                 : fields["reason"]},
                           {"day", fields["day"]},
                           {"seed", std::strtoul(fields["seed"].c_str(), nullptr, 10)},
                           {"playerId", fields["player"]},
                           {"attempt", std::strtoul(fields["attempt"].c_str(), nullptr, 10)},
                           {"dailyScore", std::strtoll(fields["score"].c_str(), nullptr, 10)}};
    std::cout << verdict.dump() << "\n";
    // "exit" has printed a good verdict by now, so only the status tells it from success.
    return act == "exit" ? 3 : 0;
}
