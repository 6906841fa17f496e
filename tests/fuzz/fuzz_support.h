#pragma once
// What the fuzz targets share: a check that stops the run with a message, a reader that turns
// the fuzzer's bytes into choices, and a finger that taps scene objects by their target code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <vector>
#include <string>
#include <string_view>

#include "engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace mt::fuzz {

// A broken promise of the code under test: say which, and abort so the fuzzer keeps the input.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool isHeld, const std::string& what) {
    if (!isHeld) Fail(what);
}

// The input read front to back; past its end every read gives 0, so every input decodes.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool IsEmpty() const { return at_ >= size_; }
    std::size_t Left() const { return IsEmpty() ? 0 : size_ - at_; }
    std::uint8_t Byte() { return IsEmpty() ? 0 : data_[at_++]; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
    std::uint32_t Quad() { return static_cast<std::uint32_t>(Word()) | static_cast<std::uint32_t>(Word()) << 16; }
    std::uint64_t Long() { return static_cast<std::uint64_t>(Quad()) | static_cast<std::uint64_t>(Quad()) << 32; }
    // Up to `most` bytes, as text.
    std::string Text(std::size_t most) {
        const std::size_t n = std::min<std::size_t>(Byte() % (most + 1), Left());
        std::string out(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return out;
    }
    std::string_view Rest() {
        std::string_view out(reinterpret_cast<const char*>(data_ + at_), Left());
        at_ = size_;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The object whose target code (its local z) is `code` at `digits` decimals, as the simulator's
// `tap` finds it (a shown one first); nullptr when none carries it.
SceneObject* FindByTargetCode(Engine& engine, double code, int digits = 0);
// The world point a tap on `object` lands on: the centre of its collider.
Vec2 TapPoint(SceneObject& object);

// The engine's failure lines ("<what> failed: <reason>") among `lines`, joined; empty when none.
std::string FailureLines(const std::vector<std::string>& lines);

}  // namespace mt::fuzz
