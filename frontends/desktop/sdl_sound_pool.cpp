#include "frontends/desktop/sdl_sound_pool.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>

namespace mt {

namespace {

struct DeviceFormat {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    bool operator==(const DeviceFormat&) const = default;
};

DeviceFormat QueryFormat() {
    DeviceFormat f;
    Mix_QuerySpec(&f.frequency, &f.format, &f.channels);
    return f;
}

}  // namespace

SdlSoundPool::SdlSoundPool(std::string folder, int channels) : folder_(std::move(folder)), channels_(channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SaySoundIsOff();
        return;
    }
    // A machine that lists no output device at all is not asked to open one (the sound system's
    // own complaints would fill the terminal); one that cannot list them (-1) is tried.
    if (SDL_GetNumAudioDevices(0) == 0) {
        SaySoundIsOff();
        return;
    }
    isOpen_ = OpenDevice(bufferSize_);
}

void SdlSoundPool::SaySoundIsOff() {
    if (hasSaidSoundIsOff_) return;
    hasSaidSoundIsOff_ = true;
    std::fprintf(stderr, "merge-trails: no sound device, sound is off\n");
}

SdlSoundPool::~SdlSoundPool() {
    if (isOpen_) Mix_HaltChannel(-1);
    for (Mix_Chunk* chunk : chunks_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    if (isOpen_) Mix_CloseAudio();
}

bool SdlSoundPool::OpenDevice(int samples) {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, samples) != 0) {
        SaySoundIsOff();
        return false;
    }
    Mix_AllocateChannels(channels_);
    return true;
}

Mix_Chunk* SdlSoundPool::LoadChunk(const std::string& fileName) {
    // Only plain file names: a name that climbs out of the sound folder is refused.
    const bool isPlainName = !fileName.empty() && fileName.find('/') == std::string::npos &&
                             fileName.find('\\') == std::string::npos && fileName != "." &&
                             fileName != "..";
    if (!isOpen_ || !isPlainName) return nullptr;
    const std::string path = folder_ + "/" + fileName;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) std::fprintf(stderr, "merge-trails: cannot load %s (%s)\n", path.c_str(), Mix_GetError());
    return chunk;
}

int SdlSoundPool::Load(const std::string& fileName) {
    files_.push_back(fileName);
    chunks_.push_back(LoadChunk(fileName));
    return static_cast<int>(chunks_.size());
}

void SdlSoundPool::SetBufferSize(int samples) {
    if (samples < 1 || samples > 65535 || samples == bufferSize_) return;  // SDL keeps it in 16 bits
    const int previous = bufferSize_;
    bufferSize_ = samples;
    if (!isOpen_) return;
    const DeviceFormat before = QueryFormat();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    isOpen_ = OpenDevice(samples);
    if (!isOpen_ && OpenDevice(previous)) {
        isOpen_ = true;
        bufferSize_ = previous;
    }
    // Chunks hold samples in the device's format; a device that came back in another one (or not
    // at all) needs them again.
    if (isOpen_ && QueryFormat() == before) return;
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        if (chunks_[i]) Mix_FreeChunk(chunks_[i]);
        chunks_[i] = LoadChunk(files_[i]);
    }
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
