#pragma once
// The seam between the game and the machine. The game draws into two in-memory
// 640x480 pages (see screen.h); a back end only delivers keys, keeps time and
// shows the visible page. Game code never sees which back end runs.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/sounds.h"

inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 60;

// One page's pixels, 0xRRGGBB, row by row.
using PagePixels = std::array<std::uint32_t, kPageWidth * kPageHeight>;

struct Page;  // screen.h: a page's pixels and cells

// A box of page pixels: left, top, width and height.
struct PageRegion {
    int x;
    int y;
    int width;
    int height;
};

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
    // Blocks until a key is queued or ms milliseconds have passed, whichever is
    // first; does not take the key. True when a key is queued. A back end that
    // cannot wake for a key just pauses.
    virtual bool waitForKeyFor(int ms) {
        sleepMs(ms);
        return false;
    }
    virtual double timerSeconds() = 0;

    // Called when the visible page has changed, before the game waits, polls or
    // sleeps: shown holds the page as it is to be shown now, and differs from
    // the last call only inside the changed regions (the first call after a
    // back end is installed marks the whole page). shown stays valid and
    // unchanged until the next call, so a back end may repaint from it.
    virtual void present(const PagePixels& shown, std::span<const PageRegion> changed) = 0;

    // Sound, on a back end that can play it; one that cannot keeps these empty.
    // An effect starts at once at volume (1 to kFullVolume) and plays to its end
    // beside the music. playMusic loops the piece at volume from now on, a piece
    // already playing going on where it is; Music::None or volume 0 silences at
    // once everything that plays, effects too.
    virtual void playEffect(Effect, int /*volume*/) {}
    virtual void playMusic(Music, int /*volume*/) {}

    // The same hand-over with the whole page as shown: its pixels, its cells,
    // and which cells show pixels drawn one by one (cellShowsDrawnPixels), for
    // a back end that shows cells rather than pixels. By default it presents the pixels.
    virtual void presentPage(const Page& shown, std::span<const PageRegion> changed);
    // True for a back end that shows cells (presentPage) and reads the pixels
    // only of the cells that show pixels drawn one by one: the pixels of the
    // others are neither painted nor handed over for it and may be stale in
    // shown, and it is handed every change of the visible page, with or
    // without changed regions.
    virtual bool showsCells() const { return false; }
    // False for a back end that shows no page at all (a run that reads only
    // its last page): it is handed nothing, and the pages' pixels are painted
    // only when a page is read.
    virtual bool showsPages() const { return true; }
};

// Thrown by a key wait when nobody is left to press the key it waits for
// (the terminal hung up). The game saves, as the close button's "y" would.
struct HungUp {};

// The back end the game talks to; main (or a test) installs one before the game runs.
Backend& backend();
void installBackend(Backend* b);
