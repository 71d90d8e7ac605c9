#include "platform/headless/headless_backend.h"

void HeadlessBackend::pushKeys(const std::vector<std::string>& keyTexts) {
    for (const std::string& k : keyTexts) script_.push_back(k);
}

void HeadlessBackend::type(std::string_view text) {
    for (const char ch : text) script_.emplace_back(1, ch);
}

void HeadlessBackend::pressNext() {
    if (script_.empty()) throw KeyScriptExhausted{};
    pressed_.push_back(std::move(script_.front()));
    script_.pop_front();
}

std::string HeadlessBackend::pollKey() {
    if (pressed_.empty()) {
        clockMs_ += 1;
        if (++emptyPolls_ < kPatience) return {};
        pressNext();
    }
    emptyPolls_ = 0;
    std::string k = std::move(pressed_.front());
    pressed_.pop_front();
    return k;
}

void HeadlessBackend::waitForKey() {
    if (pressed_.empty()) pressNext();
}
