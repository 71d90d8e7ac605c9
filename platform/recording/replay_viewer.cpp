/*
 * Plays recorded keys back at an adjustable pace while the viewer steers. The replayer calls
 * beforeKey, pausing and outOfEvents from inside the game's own input calls, so the game stands
 * still while they wait here. Those waits read keys straight from the back end and turn them into
 * controls, which change paused_, steps_, toEnd_ and speedIndex_; waitFor looks at these afresh on
 * each turn. A take-over ends the waits through takenOver(), and quitting leaves them by an
 * exception, except in holdAtEnd.
 */
#include "platform/recording/replay_viewer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/backend.h"
#include "platform/input_tap.h"
#include "platform/screen.h"

namespace {

constexpr std::array kSpeeds = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 64.0};
// An index into kSpeeds, not a speed: entry 2 is 1.0. It must move if a slower speed is put in
// front, and title() can spell only 1/4 and 1/2 below 1.
constexpr int kPlayedSpeed = 2;
// A player who stopped to think, or left the game waiting, is not waited for.
constexpr double kLongestPauseSeconds = 1.0;
// While running to the end, the window is looked at and the title shown this often.
constexpr double kLookSeconds = 0.1;
constexpr std::string_view kControlsHelp = "Space pause, . step, +/- speed, e end, t take over, q quit";

}  // namespace

ViewerControl viewerControlOf(std::string_view k) {
    if (k == " " || k == "p") return ViewerControl::PauseResume;
    if (k == "." || k == key::Right) return ViewerControl::Step;
    if (k == "+" || k == "=") return ViewerControl::Faster;
    if (k == "-") return ViewerControl::Slower;
    if (k == "e" || k == key::End) return ViewerControl::ToEnd;
    if (k == "q" || k == "Q" || k == key::Esc || k == key::Close || k == key::HangUp) return ViewerControl::Quit;
    if (k == "t") return ViewerControl::TakeOver;
    return ViewerControl::None;
}

ReplayViewer::ReplayViewer(Recording recording, TakeOver takeOver)
    : Replayer(std::move(recording)), takeOver_(std::move(takeOver)), speedIndex_(kPlayedSpeed) {}

// waitFor divides by this only after ruling toEnd_ out, so the 0 is never a divisor.
double ReplayViewer::speed() const { return toEnd_ ? 0.0 : kSpeeds[static_cast<std::size_t>(speedIndex_)]; }

void ReplayViewer::control(ViewerControl c) {
    switch (c) {
        case ViewerControl::None: return;
        case ViewerControl::PauseResume:
            paused_ = !paused_;
            // Steps asked for but not yet played are dropped, or the next pause would begin by
            // letting keys through.
            steps_ = 0;
            lastKeyAt_ = backend().timerSeconds();
            break;
        case ViewerControl::Step:
            paused_ = true;
            toEnd_ = false;
            ++steps_;
            break;
        case ViewerControl::Faster:
        case ViewerControl::Slower:
            toEnd_ = false;
            speedIndex_ = std::clamp(speedIndex_ + (c == ViewerControl::Faster ? 1 : -1), 0,
                                     static_cast<int>(kSpeeds.size()) - 1);
            break;
        case ViewerControl::ToEnd:
            toEnd_ = true;
            paused_ = false;
            break;
        case ViewerControl::Quit: throw ReplayOver{ReplayOver::Why::Quit};
        case ViewerControl::TakeOver: {
            if (takenOver() || ended_ || !takeOver_) break;
            // The key being waited for does not count as read yet, so the events handed over stop
            // just before it.
            InputTap* live = takeOver_(recording().seed, eventsSoFar());
            if (live == nullptr) break;
            // From here takenOver() is true, which ends the wait loops and makes the replayer pass
            // the call in progress to the live tap.
            handOver(live);
            installInputTap(live);
            backend().setTitle("Gravemire 1.0");
            return;
        }
    }
    showTitle(true);
}

std::string ReplayViewer::title() const {
    std::string state;
    if (ended_) {
        state = "the game is over, q quits";
    } else if (atEnd_) {
        state = "at the end of the recording, t takes over, q quits";
    } else if (paused_) {
        state = "paused";
    } else if (toEnd_) {
        state = "to the end";
    } else {
        const double s = speed();
        state = "playing at x" +
                (s < 1.0 ? (s == 0.25 ? std::string("1/4") : std::string("1/2")) : std::to_string(static_cast<int>(s)));
    }
    std::string t = "Gravemire 1.0 - replay " + state + ", key " + std::to_string(keysPlayed()) + " of " +
                    std::to_string(keyCount());
    if (!ended_ && !atEnd_) t += " (" + std::string(kControlsHelp) + ")";
    return t;
}

void ReplayViewer::showTitle(bool now) {
    if (takenOver()) return;
    const double at = backend().timerSeconds();
    if (!now && at - lastTitleAt_ < kLookSeconds) return;
    std::string t = title();
    // Noted even if the text turns out unchanged, so that an unforced call does not build it again
    // within 0.1 seconds.
    lastTitleAt_ = at;
    if (t == shownTitle_) return;
    shownTitle_ = std::move(t);
    backend().setTitle(shownTitle_);
}

void ReplayViewer::takeControls() {
    // Stops at a take-over, so keys queued behind it are left for the live game.
    for (std::string k = backend().pollKey(); !k.empty() && !takenOver(); k = backend().pollKey())
        control(viewerControlOf(k));
}

void ReplayViewer::waitFor(double seconds, bool forKey) {
    if (lastKeyAt_ < 0) lastKeyAt_ = backend().timerSeconds();
    // Fixed on entry, while the due time is worked out anew each turn. A key due after 0.8 seconds
    // at x1 comes 0.4 seconds after this start if the speed goes to x2 meanwhile.
    const double from = forKey ? lastKeyAt_ : backend().timerSeconds();
    for (;;) {
        if (takenOver()) return;
        if (toEnd_) {
            // Flat out, with a look at the window now and then.
            const double now = backend().timerSeconds();
            if (now - lastLookAt_ >= kLookSeconds) {
                lastLookAt_ = now;
                takeControls();
                showTitle();
            }
            // A step or a speed key has cleared toEnd_, so the same wait goes on at the new
            // setting.
            if (toEnd_ || takenOver()) return;
            continue;
        }
        if (paused_) {
            // Only a wait for a key uses up a step: three presses let three keys through.
            if (forKey && steps_ > 0) {
                --steps_;
                return;
            }
            showTitle(true);
            backend().waitForKey();
            takeControls();
            continue;
        }
        showTitle();
        const double due = from + seconds / speed();
        const double now = backend().timerSeconds();
        if (now >= due) {
            // Keys pressed at the same moment still give the window one look between them.
            const bool wasPaused = paused_;
            takeControls();
            if (paused_ == wasPaused && !toEnd_) return;
            continue;
        }
        // Rounded up: with 0.4 ms left it waits 1 ms, where 0 would make the loop spin until the
        // moment came.
        if (backend().waitForKeyFor(static_cast<int>(std::ceil((due - now) * 1000.0)))) takeControls();
    }
}

void ReplayViewer::beforeKey(const RecordedKey& k) {
    // The cap comes before the speed: 250 hundredths become 1 second, which lasts 4 seconds at
    // x1/4.
    waitFor(std::min(k.hundredths / 100.0, kLongestPauseSeconds), true);
    lastKeyAt_ = backend().timerSeconds();
}

void ReplayViewer::pausing(int ms) {
    if (paused_) return;  // a paused replay shows its frames one key at a time
    // Counted from now and not capped, but scaled by the speed: 100 ms take 25 ms at x4.
    waitFor(ms / 1000.0, false);
}

void ReplayViewer::outOfEvents() {
    atEnd_ = true;
    while (!takenOver()) {
        showTitle(true);
        backend().waitForKey();
        for (std::string k = backend().pollKey(); !k.empty() && !takenOver(); k = backend().pollKey()) {
            const ViewerControl c = viewerControlOf(k);
            // Other controls have nothing left to act on. A refused take-over stays in this loop;
            // Quit leaves it by throwing.
            if (c == ViewerControl::TakeOver || c == ViewerControl::Quit) control(c);
        }
    }
    atEnd_ = false;
}

void ReplayViewer::holdAtEnd() {
    ended_ = true;
    for (;;) {
        showTitle(true);
        backend().waitForKey();
        for (std::string k = backend().pollKey(); !k.empty(); k = backend().pollKey())
            if (viewerControlOf(k) == ViewerControl::Quit) return;
    }
}
