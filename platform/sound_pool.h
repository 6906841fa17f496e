#pragma once
// Short sound effects, loaded once by file name and played by identifier.
#include <string>

namespace mt {

class SoundPool {
public:
    virtual ~SoundPool() = default;
    // Returns the identifier of the loaded sound. A file that fails to load still gets an
    // identifier; playing it plays nothing.
    virtual int Load(const std::string& fileName) = 0;
    virtual void Play(int soundId, float leftVolume, float rightVolume, int priority, int loop,
                      float rate) = 0;
    // The audio output's buffer size in samples (per channel): larger is steadier, smaller
    // answers sooner. Loaded sounds stay loaded. A pool whose output picks its own ignores it.
    virtual void SetBufferSize(int /*samples*/) {}
};

}  // namespace mt
