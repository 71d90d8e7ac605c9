#pragma once
// Answers everything the game reads from outside from a recording, in order:
// the keys and empty looks, the timer, the seed, the loads and saves. Nothing
// is read from the back end's keyboard or written to the save folder.
//
// The plain replayer runs as fast as the machine allows; the viewer (see
// replay_viewer.h) paces it and can hand the game over to a live tap.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_tap.h"
#include "platform/recording/recording_file.h"

// Thrown through the game when a replay stops before the game ended itself.
struct ReplayOver {
    enum class Why {
        Ended,     // the recording has no more events (it was cut short)
        Diverged,  // the game asked for something the recording does not hold next
        Quit,      // the viewer was told to stop
    };
    Why why;
};

// What a Diverged replay tells its player, of the recording named so.
std::string replayDoesNotFit(std::string_view recording);

class Replayer : public InputTap {
public:
    explicit Replayer(Recording recording);

    const Recording& recording() const { return recording_; }
    std::size_t keysPlayed() const { return keysPlayed_; }
    std::size_t keyCount() const { return keyCount_; }
    // The pair the replayed game saved last, if it saved one that worked.
    const std::optional<std::pair<std::vector<std::byte>, std::vector<std::byte>>>& lastSavedPair() const {
        return lastSaved_;
    }
    // The events the game has read so far, for a recording that goes on from here.
    std::vector<RecordedEvent> eventsSoFar() const;
    bool takenOver() const { return live_ != nullptr; }
    // The replayed start-up had a game under way: not only the title or the menu.
    bool gameUnderWay() const { return gameUnderWay_; }

    std::string pollKey(bool asTyped) override;
    void waitForKey() override;
    void sleepMs(int ms) override;
    double timerSeconds() override;
    std::uint32_t seed(std::uint32_t chosen) override;
    std::optional<PairAnswer> replayedLoad() override;
    std::optional<PairAnswer> replayedSave(std::span<const std::byte> level,
                                           std::span<const std::byte> player) override;
    void loaded(int answer, std::string_view note, std::span<const std::byte> level,
                std::span<const std::byte> player) override;
    void saved(int answer, std::string_view note) override;
    std::optional<bool> replayedFolderBusy() override;
    void folderBusy(bool busy) override;
    void gameStarted(std::string_view name) override;

protected:
    // Just before the next key is answered; the viewer waits here, and may take over.
    virtual void beforeKey(const RecordedKey&) {}
    // The game pauses for ms milliseconds.
    virtual void pausing(int) {}
    // The game asks for more than the recording holds: the viewer may take
    // over here; when it returns without, the replay is over.
    virtual void outOfEvents() {}
    // From here on every call goes to this tap instead (a game taken over).
    void handOver(InputTap* live) { live_ = live; }
    bool atEnd() const;

private:
    // The event due now, or nullptr once the game was taken over; throws
    // when there is none or it is the program's end.
    const RecordedEvent* due();
    [[noreturn]] static void diverged() { throw ReplayOver{ReplayOver::Why::Diverged}; }

    Recording recording_;
    std::size_t at_ = 0;
    std::uint32_t emptiesGiven_ = 0;  // of the event at at_
    std::size_t keysPlayed_ = 0;
    std::size_t keyCount_ = 0;
    std::optional<std::pair<std::vector<std::byte>, std::vector<std::byte>>> lastSaved_;
    InputTap* live_ = nullptr;
    bool gameUnderWay_ = false;
};
