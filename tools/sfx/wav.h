#pragma once
// Mono 16-bit PCM WAV files, as the game's sound pool loads them.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace mt {

// The whole file: the canonical 44-byte RIFF/WAVE header (PCM, one channel, 16 bits) and the
// samples, little-endian on every host. Empty when the rate is not positive or the data would
// not fit the header's 32-bit sizes.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

// Writes EncodeWav's bytes to `path`, replacing any file there; false when the samples cannot be
// encoded or the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int sampleRate);

}  // namespace mt
