/*
 * Logs loads and plays in vectors; a sound's identifier is its place in files_ plus one, so
 * entries must never be removed or reordered.
 */
#include "platform/recording_sound_pool.h"

#include <algorithm>

namespace mt {

int RecordingSoundPool::Load(const std::string& fileName) {
    files_.push_back(fileName);
    return static_cast<int>(files_.size());
}

void RecordingSoundPool::Play(int soundId, float leftVolume, float rightVolume, int priority,
                              int loop, float rate) {
    played_.push_back(PlayedSound{soundId, leftVolume, rightVolume, priority, loop, rate});
}

std::optional<int> RecordingSoundPool::IdOf(const std::string& fileName) const {
    // The search stops at the first match: a file loaded as 1 and again as 3 gives 1.
    auto it = std::find(files_.begin(), files_.end(), fileName);
    if (it == files_.end()) return std::nullopt;
    return static_cast<int>(it - files_.begin()) + 1;
}

std::string RecordingSoundPool::FileNameOf(int soundId) const {
    // Zero must stop here: 0 - 1 would wrap to a huge unsigned index and at() would throw.
    if (soundId < 1 || static_cast<std::size_t>(soundId) > files_.size()) return {};
    return files_.at(static_cast<std::size_t>(soundId) - 1);
}

std::vector<PlayedSound> RecordingSoundPool::TakePlayed() {
    std::vector<PlayedSound> out;
    out.swap(played_);
    return out;
}

}  // namespace mt
