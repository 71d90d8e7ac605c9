#pragma once
// The seam between the game and the machine. The game draws into two in-memory
// 640x480 pages (see screen.h); a back end only delivers keys, keeps time and
// shows the visible page. Game code never sees which back end runs.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 60;

struct Page;

class Backend {
public:
    virtual ~Backend() = default;

    virtual void setTitle(std::string_view title) = 0;

    // Next key text without waiting: "" when none, one CP437 byte for an ordinary
    // key, or "\xFF" plus a scan-code character for an extended key.
    virtual std::string pollKey() = 0;

    // Blocks until a key is queued; does not take it.
    virtual void waitForKey() = 0;

    virtual void sleepMs(int ms) = 0;
    virtual double timerSeconds() = 0;

    // Called whenever the visible page may have changed, before the game waits
    // or polls; the page stays valid until the next call.
    virtual void present(const Page& visible) = 0;
};

// The back end the game talks to; main (or a test) installs one before the game runs.
Backend& backend();
void installBackend(Backend* b);
