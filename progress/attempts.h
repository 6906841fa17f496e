#pragma once
// Every attempt at a board draws from a random source of its own. An attempt begins when a board
// is built fresh (a new level, a reset, a new daily challenge or a paid retry) and lasts until
// the next one on that board begins. Its seed comes from the attempt's name (the level or the
// day), the player's id and the attempt's number on this device, so the same attempt deals the
// same blocks wherever it is played again. The level board and the daily board each have their
// attempt; the one in play owns the game's random source. What each has drawn is saved with its
// board, so a relaunch goes on with the same sequence.
#include <cstdint>
#include "platform/function.h"
#include <string>

#include "platform/random.h"

namespace mt {

class PrefStore;
class MainScript;

struct AttemptState {
    std::string name;          // "level-N" or "YYYY-MM-DD"
    std::string playerId;
    std::uint32_t number = 0;  // 1 for the first attempt at this level or day on the device
    std::uint32_t seed = 0;
    std::uint64_t draws = 0;   // raw draws taken from its source so far
    bool isActive = false;     // begun or continued in this run of the game
};

class Attempts {
public:
    enum class Board { Level, Daily };
    enum class Event { Begun, Continued, InPlay };
    // `onlinePlayerId` answers the online player's id, or "" while the game has none.
    Attempts(PrefStore& prefs, Random& random, Function<std::string()> onlinePlayerId);

    // The player's id: the online one when there is one, else this device's own (made at the
    // first launch from the random source, kept in the store as "playerLocal").
    std::string PlayerId();

    // A fresh board: the next attempt at `name`, its source seeded and stored.
    void Begin(Board board, const std::string& name);
    // A board put back at launch: the stored attempt at `name` goes on where it was saved; with
    // none stored for it, a new one begins.
    void Continue(Board board, const std::string& name);
    // The random source, going on from where `board`'s attempt left it. Before any attempt on
    // that board is under way it is the game's source as it stands.
    Random& For(Board board);
    // Writes what the board's attempt has drawn (with its board, so the two stay together).
    void Save(Board board);

    const AttemptState& State(Board board) const { return board == Board::Level ? level_ : daily_; }
    // Told whenever an attempt begins, goes on after a launch or takes the random source from the
    // other board's.
    Function<void(Board, const AttemptState&, Event)> onAttempt;

private:
    // Counts the draws of the attempt in play as they happen.
    class Source : public Random {
    public:
        explicit Source(Attempts& owner) : owner_(owner) {}
        int Range(int lower, int upperExclusive) override;
        float Value() override;
        void Seed(std::uint32_t seed) override { owner_.random_.Seed(seed); }
        std::uint64_t Draws() const override { return owner_.random_.Draws(); }
        void Restore(std::uint32_t seed, std::uint64_t draws) override { owner_.random_.Restore(seed, draws); }

    private:
        Attempts& owner_;
    };

    AttemptState& StateOf(Board board) { return board == Board::Level ? level_ : daily_; }
    void Store(Board board);
    void Load(Board board);
    void TakeSource(Board board);

    PrefStore& prefs_;
    Random& random_;
    Function<std::string()> onlinePlayerId_;
    AttemptState level_;
    AttemptState daily_;
    AttemptState stored_[2];  // what the store held at launch
    bool hasOwner_ = false;
    Board owner_ = Board::Level;
    Source source_{*this};
};

// The random source of the board in play.
Random& GameRandom(MainScript& m);

}  // namespace mt
