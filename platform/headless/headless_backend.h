#pragma once
// The back end for tests, benchmarks and scripted runs: keys from a script,
// pages stay in memory, waits advance a virtual clock instead of sleeping.
//
// The script is typed like a person would: a key is pressed only when the game
// waits for one (or has polled for a while without pausing and found nothing),
// so a screen that discards the waiting keys takes only what was pressed so
// far, not the rest of the script.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

// Thrown when the game asks for a key after the script is used up.
struct KeyScriptExhausted {};

class HeadlessBackend : public Backend {
public:
    void pushKey(std::string_view keyText) { script_.emplace_back(keyText); }
    void pushKeys(const std::vector<std::string>& keyTexts);
    // Each byte of the text as its own key, as if typed.
    void type(std::string_view text);
    // Keys of the script not yet taken by the game, pressed or not.
    std::size_t pendingKeys() const { return script_.size() + pressed_.size(); }
    const std::string& title() const { return title_; }

    void setTitle(std::string_view title) override { title_ = title; }
    std::string pollKey() override;
    void waitForKey() override;
    // A pause shows a picture (a missile in flight) rather than looking for
    // keys, so the typist waits it out and the polls around it do not add up.
    void sleepMs(int ms) override {
        clockMs_ += ms > 0 ? ms : 0;
        emptyPolls_ = 0;
    }
    double timerSeconds() override { return static_cast<double>(clockMs_) / 1000.0; }
    void present(const PagePixels&, std::span<const PageRegion>) override {}

private:
    void pressNext();

    // Empty polls in a row after which the next key is pressed anyway.
    static constexpr int kPatience = 50;
    std::deque<std::string> script_;
    std::deque<std::string> pressed_;
    std::string title_;
    long long clockMs_ = 0;
    int emptyPolls_ = 0;
};
