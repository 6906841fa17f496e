/*
 * Turns mono 16-bit samples into WAV bytes in memory and, on request, saves them to disk.
 * EncodeWav checks the sizes first, then appends the header fields in file order through the Put
 * helpers and the samples last. WriteWav passes those bytes to a stream unchanged.
 */
#include "wav.h"

#include <fstream>
#include <limits>

namespace mt {
namespace {

constexpr std::uint32_t kHeaderSize = 44;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBytesPerFrame = kChannels * kBitsPerSample / 8;

// The array parameter takes four-letter literals; their closing zero is not written.
void PutText(std::vector<std::uint8_t>& bytes, const char (&text)[5]) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(text[i]));
}

void PutU16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFFu));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFu));
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    // The RIFF size field counts everything after its own first 8 bytes, so 36 header bytes plus
    // the data must fit in 32 bits.
    constexpr std::size_t kMaxData = std::numeric_limits<std::uint32_t>::max() - (kHeaderSize - 8);
    if (sampleRate <= 0 || samples.size() > kMaxData / kBytesPerFrame) return {};
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * kBytesPerFrame);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    if (rate > std::numeric_limits<std::uint32_t>::max() / kBytesPerFrame) return {};

    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderSize + dataSize);
    PutText(bytes, "RIFF");
    // For 100 samples the data takes 200 bytes, this field holds 236 and the file is 244 bytes
    // long.
    PutU32(bytes, kHeaderSize - 8 + dataSize);
    PutText(bytes, "WAVE");
    PutText(bytes, "fmt ");
    PutU32(bytes, 16);  // the size of the PCM format chunk
    PutU16(bytes, 1);   // PCM
    PutU16(bytes, kChannels);
    PutU32(bytes, rate);
    PutU32(bytes, rate * kBytesPerFrame);  // bytes per second
    PutU16(bytes, kBytesPerFrame);
    PutU16(bytes, kBitsPerSample);
    PutText(bytes, "data");
    PutU32(bytes, dataSize);
    for (const std::int16_t sample : samples) PutU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

bool WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int sampleRate) {
    const std::vector<std::uint8_t> bytes = EncodeWav(samples, sampleRate);
    // A sound without samples still encodes to 44 bytes, so empty means refused.
    if (bytes.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows up only after it.
    file.close();
    return !file.fail();
}

}  // namespace mt
