#pragma once
// Someone at the keyboard: each key of the script is pressed only when the game
// waits for one. Unlike the plain script, where every key is already waiting,
// a drain of the queue then takes only the keys pressed so far.

#include <deque>
#include <string>
#include <string_view>

#include "shell/backend.h"
#include "shell/headless_backend.h"
#include "shell/screen.h"

class Typist : public Backend {
public:
    void press(std::string keyText) { script_.push_back(std::move(keyText)); }
    void type(std::string_view text) {
        for (const char ch : text) script_.emplace_back(1, ch);
    }
    // A typed answer ended with Enter.
    void answer(std::string_view text) {
        type(text);
        press(key::Enter);
    }
    std::size_t unpressed() const { return script_.size() + pressed_.size(); }

    void setTitle(std::string_view) override {}
    std::string pollKey() override {
        if (pressed_.empty()) {
            if (++idlePolls_ > kIdlePollLimit) throw KeyScriptExhausted{};
            return {};
        }
        idlePolls_ = 0;
        std::string k = std::move(pressed_.front());
        pressed_.pop_front();
        return k;
    }
    void waitForKey() override {
        if (!pressed_.empty()) return;
        if (script_.empty()) throw KeyScriptExhausted{};
        pressed_.push_back(std::move(script_.front()));
        script_.pop_front();
    }
    void sleepMs(int) override {}
    double timerSeconds() override { return 0.0; }
    void present(const Page&) override {}

private:
    static constexpr int kIdlePollLimit = 2000;
    std::deque<std::string> script_;
    std::deque<std::string> pressed_;
    int idlePolls_ = 0;
};
