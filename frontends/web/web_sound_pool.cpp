/*
 * Both halves here share one numbering, the position of a name in SoundFileNames(). The exported
 * functions synthesise the sound at such an index into a single buffer, while the pool turns file
 * names into ids and sends index, gain, pan and speed to the page. An id plays nothing until Load
 * has given it out.
 */
#include "frontends/web/web_sound_pool.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "synth.h"

extern "C" {
void mt_audio_play(int index, float gain, float pan, int loop, float rate);
}

namespace {

std::vector<float> rendered;

}  // namespace

// The sound worker's entry: sound `index` at the WAV files' rate, as floats in -1..1. Valid until
// the next call; mt_sfx_length() gives the count.
extern "C" EMSCRIPTEN_KEEPALIVE const float* mt_sfx_render(int index) {
    const auto& names = mt::SoundFileNames();
    rendered.clear();
    // An index out of range leaves the buffer empty, so mt_sfx_length() then gives 0.
    if (index >= 0 && index < static_cast<int>(names.size())) {
        const std::vector<std::int16_t> samples = mt::Synthesize(names[static_cast<std::size_t>(index)], 44100);
        rendered.reserve(samples.size());
        for (std::int16_t s : samples) rendered.push_back(static_cast<float>(s) / 32768.0f);
    }
    return rendered.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int mt_sfx_length() { return static_cast<int>(rendered.size()); }

extern "C" EMSCRIPTEN_KEEPALIVE int mt_sfx_count() { return static_cast<int>(mt::SoundFileNames().size()); }

namespace mt {

int WebSoundPool::Load(const std::string& fileName) {
    const auto& names = SoundFileNames();
    const auto it = std::find(names.begin(), names.end(), fileName);
    // An unknown name still takes an id, which keeps ids equal to the loading order; Play ignores
    // it.
    indices_.push_back(it == names.end() ? -1 : static_cast<int>(it - names.begin()));
    return static_cast<int>(indices_.size());
}

void WebSoundPool::Play(int soundId, float leftVolume, float rightVolume, int /*priority*/, int loop,
                        float rate) {
    if (soundId < 1 || soundId > static_cast<int>(indices_.size())) return;
    const int index = indices_[static_cast<std::size_t>(soundId - 1)];
    if (index < 0) return;
    const float left = std::clamp(std::isfinite(leftVolume) ? leftVolume : 0.0f, 0.0f, 1.0f);
    const float right = std::clamp(std::isfinite(rightVolume) ? rightVolume : 0.0f, 0.0f, 1.0f);
    const float gain = std::max(left, right);
    if (gain <= 0) return;
    // The gain check above keeps this from dividing by zero. Left 0.2 and right 0.6 give gain 0.6
    // and pan 0.5.
    const float pan = (right - left) / (left + right);
    const float speed = std::isfinite(rate) && rate > 0 ? std::clamp(rate, 0.5f, 2.0f) : 1.0f;
    mt_audio_play(index, gain, pan, loop, speed);
}

}  // namespace mt
