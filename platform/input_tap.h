#pragma once
// Everything that enters the game from outside passes here: the keys it reads
// (empty looks included), its waits and pauses, the timer, the seed chosen at
// start-up, whether another game holds the save folder, a key wait that found
// nobody left at the keys, and the save pair a load or save touches. With no
// tap installed each call goes to the back end or the save files as before; a
// recorder writes it all down, and a replay answers from a recording instead,
// so the rules never know whether they are replayed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What a recorded load or save answered, for a replay to answer again.
struct PairAnswer {
    int answer = 0;
    std::string note;  // what the save folder had to tell beyond the answer
    // A load that succeeded: the two records' bytes as the loader accepted them.
    std::span<const std::byte> level;
    std::span<const std::byte> player;
};

class InputTap {
public:
    virtual ~InputTap() = default;

    // In place of the back end's calls of the same names.
    virtual std::string pollKey(bool asTyped) = 0;
    // A recorder notes the HungUp a back end's wait throws; a replay throws it at the same wait.
    virtual void waitForKey() = 0;
    virtual void sleepMs(int ms) = 0;
    virtual double timerSeconds() = 0;

    // The seed start-up chose; the seed the game is to play.
    virtual std::uint32_t seed(std::uint32_t chosen) = 0;

    // Before a load or save touches the folder: a replay answers in its place.
    virtual std::optional<PairAnswer> replayedLoad() = 0;
    virtual std::optional<PairAnswer> replayedSave(std::span<const std::byte> level,
                                                   std::span<const std::byte> player) = 0;
    // After a load or save that the folder answered. level and player are the
    // records after a load that succeeded.
    virtual void loaded(int answer, std::string_view note, std::span<const std::byte> level,
                        std::span<const std::byte> player) = 0;
    virtual void saved(int answer, std::string_view note) = 0;

    // Start-up asks whether another game holds the save folder: a replay
    // answers in its place (the real lock is then never touched), else the
    // folder's answer is told after.
    virtual std::optional<bool> replayedFolderBusy() { return std::nullopt; }
    virtual void folderBusy(bool) {}

    // Start-up has a game under way (new or loaded) for a character of this name.
    virtual void gameStarted(std::string_view) {}
};

// The tap in use, or nullptr; main (or a test) installs one before the game runs.
InputTap* inputTap();
void installInputTap(InputTap* tap);

// What start-up seeds the generator with: the chosen seed, or the replayed one's.
std::uint32_t tappedSeed(std::uint32_t chosen);
