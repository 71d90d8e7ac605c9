#pragma once
// The terminal back end: the game in the terminal it was started in (over SSH
// too). The page's cells are written as Unicode characters in their colours;
// cells drawn pixel by pixel (the maps) as block characters. Keys are read
// from the terminal in raw mode and cut into the window's key texts.
//
// The terminal is always given back as it was: when the back end is
// destroyed, and on SIGTERM, SIGINT, SIGQUIT and the crash signals, before the
// signal takes its usual course. A hang-up (SIGHUP, or the terminal closing)
// is reported as the key text key::HangUp; a game that keeps asking for keys
// after it was given is told by TerminalHangUp.

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_screen.h"

// What stopped the terminal from being used, as one line.
struct TerminalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by a key wait after the hang-up key was taken and ignored: nobody is
// left to press the key the game waits for.
struct TerminalHangUp : HungUp {};

class TerminalBackend : public Backend {
public:
    // Standard input and output both a terminal: the back end can be used.
    static bool available();

    // Takes the terminal: raw keys, the alternate screen, no cursor. Throws
    // TerminalError when standard input and output are no terminal.
    explicit TerminalBackend(BlockRules rules);
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;
    ~TerminalBackend() override;

    void setTitle(std::string_view title) override;
    std::string pollKey() override;
    void waitForKey() override;
    bool waitForKeyFor(int ms) override;
    void sleepMs(int ms) override;
    double timerSeconds() override;
    // Never called: the screen services hand over the whole page (presentPage).
    void present(const PagePixels&, std::span<const PageRegion>) override {}
    void presentPage(const Page& shown, std::span<const PageRegion> changed) override;
    bool showsCells() const override { return true; }

private:
    // Takes in what the terminal sent, without waiting; readable: poll said there is some.
    void readTerminal(bool readable);
    void answerSignals();
    // Waits for a key, until deadlineMs when it is not negative; false when the moment came first.
    bool waitUntil(double deadlineMs);
    // An ESC held long enough alone is Esc.
    void giveUpWaitingWhenDue();
    void resize();
    void send(const std::string& bytes);
    double nowMs() const;

    TerminalScreen screen_;
    TerminalKeyReader keys_;
    const Page* shown_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double escapeDeadlineMs_ = 0;  // when a held ESC is given up waiting for the rest
    bool hungUp_ = false;
    bool hangUpGiven_ = false;
};
