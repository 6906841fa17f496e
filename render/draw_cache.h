#pragma once
// What a painter keeps between frames — shaped or measured text runs, scaled fonts, finished
// pictures — under one policy: values found by key, the least recently used dropped once the
// cache holds more entries or more bytes than its budget. A value owns what it holds (a surface,
// a canvas), so dropping it frees it.
//
// A cache may also keep a value only the second time its key is asked for, so art that is drawn
// at a new size every frame (a punch, a pop) is drawn directly instead of filling the cache.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace mt {

struct DrawCacheBudget {
    std::size_t maxEntries = std::numeric_limits<std::size_t>::max();
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
    bool isKeptOnSecondUse = false;
    // Keys remembered for a second use, forgotten all at once past this many.
    std::size_t maxRemembered = 4096;
};

// Pass as the hash to find keys through a tree (their operator<) rather than a hash table: the
// web build, where a tree spares the download a hash table's code.
struct OrderedKeys {};

inline std::size_t HashMix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <class Key, class Value, class Hash = std::hash<Key>>
class DrawCache {
public:
    explicit DrawCache(DrawCacheBudget budget) : budget_(budget) {}
    DrawCache(const DrawCache&) = delete;
    DrawCache& operator=(const DrawCache&) = delete;

    // The kept value, now the most recently used; nullptr (a miss) when there is none.
    Value* Find(const Key& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) {
            ++misses_;
            return nullptr;
        }
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }

    // Whether a value made for `key` now is worth keeping: always, unless the cache keeps values
    // on their second use only and `key` is new to it (it is remembered for next time).
    bool IsWorthKeeping(const Key& key) {
        if (!budget_.isKeptOnSecondUse) return true;
        if (remembered_.size() >= budget_.maxRemembered) remembered_.clear();
        return !remembered_.emplace(key, order_.end()).second;
    }

    // Keeps `value` under `key` (in place of any value kept there) as the most recently used,
    // then drops the least recently used while the cache is over its budget. The newest entry
    // always stays, so the reference returned is good until the next Add.
    Value& Add(Key key, Value value, std::size_t bytes = 0) {
        order_.push_front(Entry{key, std::move(value), bytes});
        const auto [it, isNew] = index_.try_emplace(std::move(key), order_.begin());
        if (!isNew) {
            bytes_ -= it->second->bytes;
            order_.erase(it->second);
            it->second = order_.begin();
        }
        bytes_ += bytes;
        while ((index_.size() > budget_.maxEntries || bytes_ > budget_.maxBytes) && order_.size() > 1) {
            bytes_ -= order_.back().bytes;
            index_.erase(order_.back().key);
            order_.pop_back();
        }
        return order_.front().value;
    }

    // Drops every value (and every remembered key).
    void Clear() {
        index_.clear();
        order_.clear();
        remembered_.clear();
        bytes_ = 0;
    }

    std::size_t Count() const { return index_.size(); }
    std::size_t Bytes() const { return bytes_; }
    std::size_t Misses() const { return misses_; }
    const DrawCacheBudget& Budget() const { return budget_; }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t bytes;
    };
    using List = std::list<Entry>;
    using Index = std::conditional_t<std::is_same_v<Hash, OrderedKeys>, std::map<Key, typename List::iterator>,
                                     std::unordered_map<Key, typename List::iterator, Hash>>;

    DrawCacheBudget budget_;
    List order_;  // most recently used first
    Index index_;
    Index remembered_;  // keys only (one index type keeps the code small)
    std::size_t bytes_ = 0;
    std::size_t misses_ = 0;
};

// A finished picture's key: what it shows, at which pixel size and sub-pixel phase.
struct PictureKey {
    std::uint64_t source;
    std::int32_t width, height;  // pixel size of the bounds, in 1/64 px
    std::int8_t phaseX, phaseY;  // sub-pixel position, in 1/4 px
    auto operator<=>(const PictureKey&) const = default;
};

struct PictureKeyHash {
    std::size_t operator()(const PictureKey& k) const {
        std::size_t h = std::hash<std::uint64_t>{}(k.source);
        h = HashMix(h, static_cast<std::size_t>(k.width));
        h = HashMix(h, static_cast<std::size_t>(k.height));
        return HashMix(h, static_cast<std::size_t>((k.phaseX & 0xFF) | ((k.phaseY & 0xFF) << 8)));
    }
};

}  // namespace mt
