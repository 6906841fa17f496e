#pragma once
// The game's sound effects, synthesised rather than recorded. The same code renders the WAV
// files at build time for the desktop game and the sounds inside the web page, and gives the
// same samples on every platform.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

// The fifteen sound files in the order of the game's sound indices 0 to 14.
const std::vector<std::string>& SoundFileNames();

// The mono 16-bit samples of the named sound ("coin_earn.wav", ...) at the given rate. Every
// sound is shorter than a second, starts and ends at silence and peaks at or below -1 dBFS.
// An unknown name, or a rate outside 8000 to 192000 Hz, gives an empty result.
std::vector<std::int16_t> Synthesize(std::string_view fileName, int sampleRate = 44100);

}  // namespace mt
