/*
 * Feeds keys to the game by moving them from script_ or timed_ into pressed_, the one queue that
 * polls take from. Time moves only when the game polls, waits or sleeps, and pressDue must follow
 * an advance that reaches a timed key's moment.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>

void HeadlessBackend::pushKeys(const std::vector<std::string>& keyTexts) {
    for (const std::string& k : keyTexts) script_.push_back(k);
}

void HeadlessBackend::type(std::string_view text) {
    for (const char ch : text) script_.emplace_back(1, ch);
}

void HeadlessBackend::pressAt(long long atMs, std::string_view keyText) {
    // Keys of the same moment keep the order they were given in.
    const auto later = std::ranges::upper_bound(timed_, atMs, {}, &TimedKey::atMs);
    timed_.insert(later, TimedKey{atMs, std::string(keyText)});
    pressDue();
}

void HeadlessBackend::pressDue() {
    while (!timed_.empty() && timed_.front().atMs <= clockMs_) {
        pressed_.push_back(std::move(timed_.front().keyText));
        timed_.pop_front();
    }
}

void HeadlessBackend::pressWhenWaited() {
    if (!script_.empty()) {
        pressed_.push_back(std::move(script_.front()));
        script_.pop_front();
        return;
    }
    if (timed_.empty()) throw KeyScriptExhausted{};
    // The maximum keeps the clock from running backwards; afterwards the front key is due, so at
    // least one is pressed.
    clockMs_ = std::max(clockMs_, timed_.front().atMs);
    pressDue();
}

std::string HeadlessBackend::pollKey() {
    if (pressed_.empty()) {
        clockMs_ += 1;
        pressDue();
    }
    if (pressed_.empty()) {
        // Empty looks 1 to 49 return nothing, at 1 ms each; the 50th presses a key or throws.
        if (++emptyPolls_ < kPatience) return {};
        pressWhenWaited();
    }
    emptyPolls_ = 0;
    std::string k = std::move(pressed_.front());
    pressed_.pop_front();
    return k;
}

void HeadlessBackend::waitForKey() {
    if (pressed_.empty()) pressWhenWaited();
}

bool HeadlessBackend::waitForKeyFor(int ms) {
    if (!pressed_.empty()) return true;
    if (!script_.empty()) {
        pressWhenWaited();
        return true;
    }
    // From 100 ms, a wait of 50 returns true at 130 for a key timed at 130, but false at 150 for
    // one timed at 151.
    const long long until = clockMs_ + std::max(ms, 0);
    if (!timed_.empty() && timed_.front().atMs <= until) {
        clockMs_ = std::max(clockMs_, timed_.front().atMs);
        pressDue();
        return true;
    }
    clockMs_ = until;
    emptyPolls_ = 0;
    return false;
}
