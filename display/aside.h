#pragma once
// A screen shown over the one in view that gives it back as it was: for the
// screens that take no game time and change nothing, opened between commands.

class ScreenAside {
public:
    // Keeps the shown page on the other one and draws on the shown page.
    ScreenAside();
    // The kept page shown again, and drawing where it was before; not when an
    // exception leaves the screen (a key script run out), which then stays in view.
    ~ScreenAside();
    ScreenAside(const ScreenAside&) = delete;
    ScreenAside& operator=(const ScreenAside&) = delete;

private:
    int shown_;
    int work_;
    int exceptions_;
};
