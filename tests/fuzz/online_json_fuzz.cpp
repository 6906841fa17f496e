// What the online leaderboards read from outside: the server's answers and the saved player and
// outbox, as JSON text that may be damaged or hostile. Reading never crashes and never runs
// deeper than its nesting limit; a string it writes, from any bytes, reads back as those bytes
// made valid UTF-8, and valid UTF-8 stays as it is.
#include <cstdint>
#include <string>

#include "platform/json_support.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The depth of a value, counting itself.
int Depth(const mt::json::Value& value) {
    int deepest = 0;
    for (const auto& item : value.Items()) deepest = std::max(deepest, Depth(item));
    for (const auto& field : value.Fields()) deepest = std::max(deepest, Depth(field.value));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mt;
    using namespace mt::fuzz;
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto value = json::Read(text)) {
        Check(Depth(*value) <= json::kDeepestNesting + 1, "a value nested past the limit was read");
        // The fields the client looks for, of whatever type the text gives them.
        for (const char* name : {"id", "token", "name", "best", "rank", "total", "entries", "me", "error"}) {
            (void)json::WholeNumber(*value, name);
            (void)json::Text(*value, name);
        }
    }

    const std::string valid = json::ValidUtf8(text);
    Check(json::ValidUtf8(valid) == valid, "valid UTF-8 changed when made valid again");
    json::Writer writer;
    writer.BeginObject().Key("name").Text(text).Key("score").Number(static_cast<std::int64_t>(size)).EndObject();
    const auto back = json::Read(writer.Output());
    Check(back.has_value(), "what the writer wrote does not read");
    Check(json::Text(*back, "name") == valid, "a written string reads back as other text");
    Check(json::WholeNumber(*back, "score") == static_cast<std::int64_t>(size), "a written number reads back as another");
    return 0;
}
