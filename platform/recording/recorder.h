#pragma once
// Writes down everything the game reads from outside, as a .grvrec file, while
// passing each call on to the back end and the save files.
//
// The file is written in blocks (see recording_file.h): after every save, at
// the end, and whenever two seconds have passed since the last block, also
// while the game waits for a key. A crash or a kill loses at most those two
// seconds; the file never touches the save pair or its journal.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_tap.h"
#include "platform/recording/recording_file.h"

class Recorder : public InputTap {
public:
    struct Options {
        // False for scripted runs: a waiting game writes no block, so that the
        // back end's waits are exactly the game's.
        bool idleBlocks = true;
        // The file is renamed with the character's name once a game is under way.
        bool nameAfterCharacter = true;
    };
    // The file to write; it is made when start-up chooses the seed.
    Recorder(std::string path, Options options);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // A game taken over from a replay: the recording starts with what the
    // replay had played, so that it replays from the start.
    void startWith(std::uint32_t seed, const std::vector<RecordedEvent>& events);
    // Called with the file's path after each block written (the browser keeps
    // a copy of the file in its storage).
    void setAfterBlock(std::function<void(const std::string&)> afterBlock) { afterBlock_ = std::move(afterBlock); }
    // Writes what was recorded since the last block, as a block that is not the last.
    void writePending();
    // Writes the last block; nothing is recorded after it.
    void finish(int exitCode);

    // Where the file is now (it is renamed once the character's name is known),
    // and an error that stopped the recording (empty while it works).
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    std::size_t keys() const { return keys_; }
    std::uint32_t recordedSeed() const { return seed_; }
    // Start-up had a game under way: not only the title or the menu.
    bool gameUnderWay() const { return gameUnderWay_; }
    // Bytes of events written so far, before compression.
    std::size_t eventBytes() const { return eventBytes_; }

    std::string pollKey(bool asTyped) override;
    void waitForKey() override;
    void sleepMs(int ms) override;
    double timerSeconds() override;
    std::uint32_t seed(std::uint32_t chosen) override;
    std::optional<PairAnswer> replayedLoad() override { return std::nullopt; }
    std::optional<PairAnswer> replayedSave(std::span<const std::byte>, std::span<const std::byte>) override {
        return std::nullopt;
    }
    void loaded(int answer, std::string_view note, std::span<const std::byte> level,
                std::span<const std::byte> player) override;
    void saved(int answer, std::string_view note) override;
    void folderBusy(bool busy) override;
    void gameStarted(std::string_view name) override;

private:
    void open(std::uint32_t seed);
    void add(const RecordedEvent& event);
    void putEmpties();
    void writeBlock(bool last);
    void write(const std::string& bytes);
    int hundredthsNow();

    std::string path_;
    Options options_;
    std::function<void(const std::string&)> afterBlock_;
    std::string error_;
    std::FILE* file_ = nullptr;
    BlockWriter blocks_;
    std::string pending_;  // events since the last block
    int empties_ = 0;      // empty looks not yet written
    double started_ = 0;
    double lastBlock_ = 0;
    int lastKeyHundredths_ = 0;
    std::size_t keys_ = 0;
    std::size_t eventBytes_ = 0;
    bool finished_ = false;
    bool named_ = false;
    bool gameUnderWay_ = false;
    std::uint32_t seed_ = 0;
};

// A file name for a recording made now: "recordings/2026-12-21_12-47-10.grvrec",
// with "-2" and so on added if that is taken.
std::string newRecordingPath(const std::string& folder);
// The name with the character's name put in before the extension, in letters,
// digits and '-' only: "..._12-47-10_Ostrevane-Seeker.grvrec".
std::string namedRecordingPath(const std::string& path, std::string_view characterName);
