#pragma once
// The back end for tests, benchmarks and scripted runs: keys from a script,
// pages stay in memory, waits advance a virtual clock instead of sleeping.
//
// The script is typed like a person would: a key is pressed only when the game
// waits for one (or has polled for a while without pausing and found nothing),
// so a screen that discards the waiting keys takes only what was pressed so
// far, not the rest of the script. Keys may also be pressed at a moment of the
// virtual clock, whatever the game is doing then.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

// Thrown when the game asks for a key after the script and the timed keys are used up.
struct KeyScriptExhausted {};

class HeadlessBackend : public Backend {
public:
    void pushKey(std::string_view keyText) { script_.emplace_back(keyText); }
    void pushKeys(const std::vector<std::string>& keyTexts);
    // Each byte of the text as its own key, as if typed.
    void type(std::string_view text);
    // A key pressed when the virtual clock reaches atMs, waiting for the game or
    // not; one due already is queued at once. A game that waits for a key with
    // nothing else left to type waits until the next of these.
    void pressAt(long long atMs, std::string_view keyText);
    long long clockMs() const { return clockMs_; }
    // Keys of the script not yet taken by the game, pressed or not.
    std::size_t pendingKeys() const { return script_.size() + pressed_.size() + timed_.size(); }
    const std::string& title() const { return title_; }

    void setTitle(std::string_view title) override { title_ = title; }
    std::string pollKey() override;
    void waitForKey() override;
    // A pause shows a picture (a missile in flight) rather than looking for
    // keys, so the typist waits it out and the polls around it do not add up.
    void sleepMs(int ms) override {
        clockMs_ += ms > 0 ? ms : 0;
        emptyPolls_ = 0;
        pressDue();
    }
    // The script's next key comes at once, as for any wait; else the clock goes
    // on to the next timed key or by ms, whichever is first.
    bool waitForKeyFor(int ms) override;
    double timerSeconds() override { return static_cast<double>(clockMs_) / 1000.0; }
    void present(const PagePixels&, std::span<const PageRegion>) override {}
    // For a run that reads only the page it ends on: no page is handed over
    // while it runs, which spares painting and comparing every page shown.
    void showNoPages() { showsPages_ = false; }
    bool showsPages() const override { return showsPages_; }

    // What would have played, and when on the virtual clock.
    struct PlayedEffect {
        Effect effect;
        int volume;
        long long atMs;
    };
    struct PlayedMusic {
        Music piece;
        int volume;
        long long atMs;
    };
    void playEffect(Effect effect, int volume) override { effects_.push_back({effect, volume, clockMs_}); }
    void playMusic(Music piece, int volume) override { music_.push_back({piece, volume, clockMs_}); }
    const std::vector<PlayedEffect>& effectsPlayed() const { return effects_; }
    const std::vector<PlayedMusic>& musicPlayed() const { return music_; }

private:
    // What a game that waits for a key gets: the script's next key, else the
    // next timed key, the clock moved on to its moment.
    void pressWhenWaited();
    // Queues the timed keys whose moment has come, in the order of their moments.
    void pressDue();

    struct TimedKey {
        long long atMs;
        std::string keyText;
    };

    // Empty polls in a row after which the next key is pressed anyway.
    static constexpr int kPatience = 50;
    std::deque<std::string> script_;
    std::deque<std::string> pressed_;
    std::deque<TimedKey> timed_;  // by moment, the earliest first
    std::string title_;
    long long clockMs_ = 0;
    int emptyPolls_ = 0;
    bool showsPages_ = true;
    std::vector<PlayedEffect> effects_;
    std::vector<PlayedMusic> music_;
};
