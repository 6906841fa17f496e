// The code base is layered, each layer building only on the ones below it:
//
//   platform <- engine <- scene, render <- components <- game
//            <- input, turn, progress, screens, rewards (they may include each other)
//            <- bootstrap <- replay <- frontends/*, tools/*, server <- tests, bench
//
// A folder includes its own headers and those of lower layers, never a header of a higher
// layer or of a sibling on its own layer (scene and render, two front ends). The game's own
// layers (engine to replay) include no window, drawing, browser or database library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layer of a folder, and the group of siblings that may include each other.
struct Layer {
    int rank = 0;
    std::string group;
};

// The folder a source path belongs to: its first component, or its first two under frontends/
// and tools/ (each front end and each tool stands on its own).
std::string FolderOf(const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return {};
    const std::string top = path.substr(0, slash);
    if (top == "frontends" || top == "tools") {
        const auto next = path.find('/', slash + 1);
        if (next != std::string::npos) return path.substr(0, next);
    }
    return top;
}

std::optional<Layer> LayerOf(const std::string& folder) {
    struct Row {
        const char* folder;
        int rank;
        const char* group;  // empty: the folder is a group of its own
    };
    static const Row kLayers[] = {
        {"platform", 0, ""},   {"engine", 1, ""},     {"scene", 2, ""},    {"render", 2, ""},
        {"components", 3, ""}, {"game", 4, ""},       {"input", 5, "subsystems"},
        {"turn", 5, "subsystems"},                    {"progress", 5, "subsystems"},
        {"screens", 5, "subsystems"},                 {"rewards", 5, "subsystems"},
        {"bootstrap", 6, ""},  {"replay", 7, ""},     {"server", 8, ""},
        {"tests", 9, "checks"}, {"bench", 9, "checks"},
    };
    for (const Row& row : kLayers) {
        if (folder == row.folder) return Layer{row.rank, *row.group ? row.group : folder};
    }
    if (folder.rfind("frontends/", 0) == 0 || folder.rfind("tools/", 0) == 0) return Layer{8, folder};
    return std::nullopt;
}

// Why `from` (a source path) may not include `header` (a path from the source root), or
// nothing when it may. Headers outside the layered folders (generated files) are not judged.
std::optional<std::string> Violation(const std::string& from, const std::string& header) {
    const std::string fromFolder = FolderOf(from), toFolder = FolderOf(header);
    const auto a = LayerOf(fromFolder), b = LayerOf(toFolder);
    if (!a || !b || fromFolder == toFolder) return std::nullopt;
    if (b->rank < a->rank) return std::nullopt;
    if (b->rank == a->rank && a->group == b->group) return std::nullopt;
    return from + " includes " + header + ": " + toFolder +
           (b->rank > a->rank ? " is a higher layer than " : " is a sibling layer of ") + fromFolder;
}

// System headers of the outside world that only platform/, render/cairo/ and the front ends and
// tools may include.
bool IsOutsideLibrary(const std::string& header) {
    static const std::regex kOutside(R"(^(SDL2?/|SDL[_.]|cairo|emscripten|sqlite3|fontconfig|httplib|hiredis))");
    return std::regex_search(header, kOutside);
}

bool MayIncludeOutsideLibraries(const std::string& from) {
    const std::string folder = FolderOf(from);
    const auto layer = LayerOf(folder);
    return folder == "platform" || from.rfind("render/cairo/", 0) == 0 || (layer && layer->rank >= 8);
}

TEST(Layering, TheRuleItself) {
    struct Case {
        const char* from;
        const char* header;
        bool isAllowed;
    };
    const Case cases[] = {
        {"engine/engine.cpp", "platform/clock.h", true},
        {"platform/clock.h", "engine/engine.h", false},
        {"game/main_script.cpp", "game/block_script.h", true},
        {"game/main_script.cpp", "turn/turn_cells.h", false},
        {"game/level_reader.cpp", "scene/scene_content.h", true},
        {"input/frame_input.cpp", "rewards/leaderboard_screen.h", true},
        {"turn/resolution.cpp", "bootstrap/game.h", false},
        {"scene/build_scene.cpp", "render/sprites.h", false},
        {"render/cairo/cairo_painter.cpp", "render/painter.h", true},
        {"components/scene_utilities.cpp", "game/main_script.h", false},
        {"bootstrap/game.cpp", "screens/tile_corners.h", true},
        {"frontends/web/main.cpp", "bootstrap/game.h", true},
        {"frontends/web/main.cpp", "frontends/desktop/sdl_app_host.h", false},
        {"tools/core_check/core_check.cpp", "frontends/headless/simulator.h", false},
        {"replay/replay.cpp", "bootstrap/game.h", true},
        {"replay/replay.cpp", "frontends/headless/simulator.h", false},
        {"server/main.cpp", "replay/replay.h", true},
        {"server/main.cpp", "game/level_document.h", true},
        {"tests/sim/sim_test.cpp", "frontends/headless/simulator.h", true},
        {"bench/render_bench.cpp", "tests/support/harness.h", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!Violation(c.from, c.header).has_value(), c.isAllowed) << c.from << " -> " << c.header;
    }
    EXPECT_TRUE(IsOutsideLibrary("SDL2/SDL.h"));
    EXPECT_TRUE(IsOutsideLibrary("cairo.h"));
    EXPECT_TRUE(IsOutsideLibrary("emscripten/html5.h"));
    EXPECT_FALSE(IsOutsideLibrary("vector"));
    EXPECT_FALSE(MayIncludeOutsideLibraries("game/main_script.cpp"));
    EXPECT_TRUE(MayIncludeOutsideLibraries("render/cairo/cairo_painter.cpp"));
    EXPECT_FALSE(MayIncludeOutsideLibraries("render/painter.cpp"));
}

TEST(Layering, NoIncludeRunsBackUp) {
    const fs::path root = MT_SOURCE_DIR;
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<std::string> faults;
    int files = 0;
    for (const char* top : {"platform", "engine", "scene", "render", "components", "game", "input", "turn",
                            "progress", "screens", "rewards", "bootstrap", "replay", "frontends", "tools", "server",
                            "tests", "bench"}) {
        if (!fs::exists(root / top)) continue;
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && it->path().filename() == "node_modules") {
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            const std::string from = fs::relative(it->path(), root).generic_string();
            std::ifstream in(it->path());
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, kInclude)) continue;
                const std::string header = m[2];
                if (m[1] == "\"") {
                    if (auto why = Violation(from, header)) faults.push_back(*why);
                } else if (IsOutsideLibrary(header) && !MayIncludeOutsideLibraries(from)) {
                    faults.push_back(from + " includes <" + header + ">: only platform/, render/cairo/ and the front ends speak to that library");
                }
            }
        }
    }
    EXPECT_GT(files, 100) << "the source tree was not found under " << root;
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
