#pragma once
// A recording played in the window at the pace it was played, long pauses
// shortened, under the viewer's controls: pause and resume, one key at a time,
// faster and slower, to the end, quit, and take over (the game plays on live
// from the moment reached, as a new game that records itself). The window's
// keys are the viewer's own; the game reads only the recorded ones. The state
// of the replay is shown in the window's title, as the screen is the game's.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/recording/replayer.h"

enum class ViewerControl { None, PauseResume, Step, Faster, Slower, ToEnd, Quit, TakeOver };
ViewerControl viewerControlOf(std::string_view key);

class ReplayViewer : public Replayer {
public:
    // Makes the live tap of a game taken over, given the seed and the events
    // read so far; nullptr when it cannot (the replay then goes on).
    using TakeOver = std::function<InputTap*(std::uint32_t seed, const std::vector<RecordedEvent>& soFar)>;
    ReplayViewer(Recording recording, TakeOver takeOver);

    // One control, as if its key were pressed; Quit throws ReplayOver.
    void control(ViewerControl c);
    // The window's title for the replay's state now.
    std::string title() const;
    bool paused() const { return paused_; }
    // The speed as a multiple of the pace it was played at (0 to the end).
    double speed() const;

    // After the replayed game ended itself: the last page stays until the
    // player quits (or takes nothing over: the game is over).
    void holdAtEnd();

protected:
    void beforeKey(const RecordedKey& k) override;
    void pausing(int ms) override;
    void outOfEvents() override;

private:
    // Waits until the replay's moment has come (for ever while paused),
    // answering controls; returns at once once the game was taken over.
    void waitFor(double seconds, bool forKey);
    // Takes every key the window has queued as a control.
    void takeControls();
    void showTitle(bool now = false);

    TakeOver takeOver_;
    bool paused_ = false;
    int steps_ = 0;  // keys to play while paused
    bool toEnd_ = false;
    bool atEnd_ = false;
    bool ended_ = false;  // the replayed game ended itself
    int speedIndex_;
    double lastKeyAt_ = -1;
    double lastTitleAt_ = -1;
    double lastLookAt_ = -1;
    std::string shownTitle_;
};
