#pragma once
// Sound effects through SDL_mixer: 15 channels, sounds loaded by file name from one folder.
#include <string>
#include <vector>

#include "platform/sound_pool.h"

struct Mix_Chunk;

namespace mt {

class SdlSoundPool : public SoundPool {
public:
    // Opens the audio device; without one (no sound card, a test machine) every sound plays
    // nothing and the game runs on.
    explicit SdlSoundPool(std::string folder, int channels = 15);
    ~SdlSoundPool() override;
    SdlSoundPool(const SdlSoundPool&) = delete;
    SdlSoundPool& operator=(const SdlSoundPool&) = delete;

    int Load(const std::string& fileName) override;
    void Play(int soundId, float leftVolume, float rightVolume, int priority, int loop,
              float rate) override;
    bool IsOpen() const { return isOpen_; }

private:
    std::string folder_;
    bool isOpen_ = false;
    std::vector<Mix_Chunk*> chunks_;  // by id - 1; nullptr when the file did not load
};

}  // namespace mt
