#include "frontends/desktop/sdl_sound_pool.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>

namespace mt {

SdlSoundPool::SdlSoundPool(std::string folder, int channels) : folder_(std::move(folder)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "merge-trails: no audio (%s)\n", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
        std::fprintf(stderr, "merge-trails: no audio device (%s)\n", Mix_GetError());
        return;
    }
    Mix_AllocateChannels(channels);
    isOpen_ = true;
}

SdlSoundPool::~SdlSoundPool() {
    if (isOpen_) Mix_HaltChannel(-1);
    for (Mix_Chunk* chunk : chunks_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    if (isOpen_) Mix_CloseAudio();
}

int SdlSoundPool::Load(const std::string& fileName) {
    Mix_Chunk* chunk = nullptr;
    // Only plain file names: a name that climbs out of the sound folder is refused.
    const bool isPlainName = !fileName.empty() && fileName.find('/') == std::string::npos &&
                             fileName.find('\\') == std::string::npos && fileName != "." &&
                             fileName != "..";
    if (isOpen_ && isPlainName) {
        const std::string path = folder_ + "/" + fileName;
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) std::fprintf(stderr, "merge-trails: cannot load %s (%s)\n", path.c_str(), Mix_GetError());
    }
    chunks_.push_back(chunk);
    return static_cast<int>(chunks_.size());
}

void SdlSoundPool::Play(int soundId, float leftVolume, float rightVolume, int /*priority*/,
                        int loop, float /*rate*/) {
    if (!isOpen_ || soundId < 1 || soundId > static_cast<int>(chunks_.size())) return;
    Mix_Chunk* chunk = chunks_[static_cast<std::size_t>(soundId - 1)];
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, loop);
    if (channel < 0) return;  // every channel busy: this one is skipped
    auto level = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    Mix_SetPanning(channel, level(leftVolume), level(rightVolume));
}

}  // namespace mt
