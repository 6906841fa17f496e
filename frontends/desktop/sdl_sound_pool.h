#pragma once
// Sound effects through SDL_mixer: 15 channels, sounds loaded by file name from one folder.
#include <string>
#include <vector>

#include "platform/sound_pool.h"

struct Mix_Chunk;

namespace mt {

class SdlSoundPool : public SoundPool {
public:
    // SDL_mixer's usual chunk size, until the game asks for its own.
    static constexpr int kDefaultBufferSize = 512;

    // Opens the audio device; without one (no sound card, a test machine) every sound plays
    // nothing and the game runs on.
    explicit SdlSoundPool(std::string folder, int channels = 15);
    ~SdlSoundPool() override;
    SdlSoundPool(const SdlSoundPool&) = delete;
    SdlSoundPool& operator=(const SdlSoundPool&) = delete;

    int Load(const std::string& fileName) override;
    void Play(int soundId, float leftVolume, float rightVolume, int priority, int loop,
              float rate) override;
    // Reopens the device with chunks of `samples` (1 to 65535; others are ignored). Sounds keep
    // their identifiers; any playing stop.
    void SetBufferSize(int samples) override;
    bool IsOpen() const { return isOpen_; }
    // The chunk size the device was last opened with (or is to be opened with).
    int BufferSize() const { return bufferSize_; }

private:
    bool OpenDevice(int samples);
    // Without a device the player is told once that sound is off.
    void SaySoundIsOff();
    Mix_Chunk* LoadChunk(const std::string& fileName);

    std::string folder_;
    int channels_;
    int bufferSize_ = kDefaultBufferSize;
    bool isOpen_ = false;
    bool hasSaidSoundIsOff_ = false;
    std::vector<std::string> files_;  // by id - 1, to load again when the device's format changes
    std::vector<Mix_Chunk*> chunks_;  // by id - 1; nullptr when the file did not load
};

}  // namespace mt
