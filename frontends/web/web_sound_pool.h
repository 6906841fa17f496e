#pragma once
// Sound effects through Web Audio. The fifteen sounds are the game's own synthesiser's, rendered
// in the page (by a worker running this same WebAssembly, so the first frame never waits); no
// audio file is downloaded. The file names stay the keys. Until the player's first touch or key
// the browser keeps the audio off, and sounds played before that, or before their samples are
// ready, play nothing.
#include <vector>

#include "platform/sound_pool.h"

namespace mt {

class WebSoundPool : public SoundPool {
public:
    int Load(const std::string& fileName) override;
    void Play(int soundId, float leftVolume, float rightVolume, int priority, int loop,
              float rate) override;
    // Web Audio picks its own output buffer (the browser's audio context has no size to set).
    void SetBufferSize(int /*samples*/) override {}

private:
    std::vector<int> indices_;  // by id - 1: the synthesiser's index, -1 for an unknown name
};

}  // namespace mt
