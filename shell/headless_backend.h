#pragma once
// The back end for tests, benchmarks and scripted runs: keys from a script,
// pages stay in memory, waits advance a virtual clock instead of sleeping.

#include <deque>
#include <string>
#include <vector>

#include "shell/backend.h"

// Thrown when the game asks for a key after the script is used up.
struct KeyScriptExhausted {};

class HeadlessBackend : public Backend {
public:
    void pushKey(std::string keyText) { keys_.push_back(std::move(keyText)); }
    void pushKeys(const std::vector<std::string>& keyTexts);
    // Each byte of the text as its own key, as if typed.
    void type(std::string_view text);
    std::size_t pendingKeys() const { return keys_.size(); }
    const std::string& title() const { return title_; }
    int presentCount() const { return presents_; }

    void setTitle(std::string_view title) override { title_ = title; }
    std::string pollKey() override;
    void waitForKey() override;
    void sleepMs(int ms) override { clockMs_ += ms > 0 ? ms : 0; }
    double timerSeconds() override { return static_cast<double>(clockMs_) / 1000.0; }
    void present(const Page&) override { ++presents_; }

private:
    // Polls in a row that found nothing before the game counts as idle.
    static constexpr int kIdlePollLimit = 2000;
    std::deque<std::string> keys_;
    std::string title_;
    long long clockMs_ = 0;
    int emptyPolls_ = 0;
    int presents_ = 0;
};
