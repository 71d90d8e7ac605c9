/*
 * Feeds scripted keys to the game and throws KeyScriptExhausted when none are left: at once on a
 * wait, on the 2001st empty poll in a row otherwise.
 */
#include "shell/headless_backend.h"

void HeadlessBackend::pushKeys(const std::vector<std::string>& keyTexts) {
    for (const std::string& k : keyTexts) keys_.push_back(k);
}

void HeadlessBackend::type(std::string_view text) {
    for (const char ch : text) keys_.emplace_back(1, ch);
}

std::string HeadlessBackend::pollKey() {
    if (keys_.empty()) {
        if (++emptyPolls_ > kIdlePollLimit) throw KeyScriptExhausted{};
        // Virtual time moves on with each empty poll, so timed polling can end.
        clockMs_ += 1;
        return {};
    }
    emptyPolls_ = 0;
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void HeadlessBackend::waitForKey() {
    if (keys_.empty()) throw KeyScriptExhausted{};
}
