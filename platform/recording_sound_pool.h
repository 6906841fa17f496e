#pragma once
// A sound pool that plays nothing and remembers what it was asked to play (tests, the simulator,
// the headless tools).
#include <optional>
#include <string>
#include <vector>

#include "platform/sound_pool.h"

namespace mt {

struct PlayedSound {
    int soundId = 0;
    float leftVolume = 0.0f;
    float rightVolume = 0.0f;
    int priority = 0;
    int loop = 0;
    float rate = 1.0f;
};

class RecordingSoundPool : public SoundPool {
public:
    // Identifiers are 1, 2, 3 … in load order; loading a file again gives it a new identifier,
    // as the phone's sound pool does.
    int Load(const std::string& fileName) override;
    void Play(int soundId, float leftVolume, float rightVolume, int priority, int loop,
              float rate) override;
    void SetBufferSize(int samples) override { bufferSizes_.push_back(samples); }

    // The identifier first given to `fileName`, if it was loaded.
    std::optional<int> IdOf(const std::string& fileName) const;
    // The file loaded under `soundId`; empty for an identifier never handed out.
    std::string FileNameOf(int soundId) const;
    const std::vector<std::string>& LoadedFiles() const { return files_; }

    // Every buffer size asked for, in order.
    const std::vector<int>& BufferSizes() const { return bufferSizes_; }

    const std::vector<PlayedSound>& Played() const { return played_; }
    // The sounds played since the last call.
    std::vector<PlayedSound> TakePlayed();

private:
    std::vector<std::string> files_;  // files_[id - 1]
    std::vector<PlayedSound> played_;
    std::vector<int> bufferSizes_;
};

}  // namespace mt
