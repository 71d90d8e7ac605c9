#pragma once
// The windowed back end: an SDL2 window that shows the visible page scaled by
// whole multiples, or sharply by the largest factor that fits where no multiple
// of 2 or more does (window_fit.h), drawn into the window surface, of which only the changed
// boxes are handed to the window system; and the keyboard as the game's key texts.

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/window_fit.h"

// What stopped the window from opening, as one line a player can act on.
struct SdlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The window's icon: size pixels square, row by row as 0xAARRGGBB.
struct WindowIcon {
    int size = 0;
    std::vector<std::uint32_t> pixels;
};

class SdlBackend : public Backend {
public:
    // Throws SdlError when no display can show the window, or SDL or the window
    // cannot be started.
    explicit SdlBackend(const WindowIcon& icon);
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;
    ~SdlBackend() override = default;

    void setTitle(std::string_view title) override;
    std::string pollKey() override;
    void waitForKey() override;
    void sleepMs(int ms) override;
    bool waitForKeyFor(int ms) override;
    double timerSeconds() override;
    void present(const PagePixels& shown, std::span<const PageRegion> changed) override;
    void playEffect(Effect effect, int volume) override { audio_.playEffect(effect, volume); }
    void playMusic(Music piece, int volume) override { audio_.playMusic(piece, volume); }

private:
    // SDL_Init and SDL_Quit; the first member, so SDL outlives the objects below.
    struct Library {
        Library();
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
    };

    void openWindow(const WindowIcon& icon);
    void pumpEvents();
    void handle(const SDL_Event& e);
    void queueKeys(const std::string& keys);
    // Draws a box of the shown page into the window surface, where the page is
    // placed; returns the box of window pixels it covered.
    SDL_Rect drawRegion(SDL_Surface* surface, const SDL_Rect& placed, const PageRegion& region);
    SDL_Rect drawRegionSharply(SDL_Surface* surface, const SDL_Rect& placed, const PageRegion& region);
    // Draws these boxes of the shown page under one lock of the surface; the
    // window pixels each covered are left in drawn_.
    void drawRegions(SDL_Surface* surface, const SDL_Rect& placed, std::span<const PageRegion> regions);
    // The window's surface, or nullptr (logged) when SDL has none to give.
    SDL_Surface* windowSurface();
    void repaint();
    void toggleFullscreen();
    void keepMinimumSize();

    Library library_;
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_{nullptr, SDL_DestroyWindow};
    SdlAudio audio_;

    std::deque<std::string> keys_;
    // The screen's copy of the page as shown, kept valid by the screen services
    // until the next present; none before the first.
    const PagePixels* shown_ = nullptr;
    // The boxes of window pixels the last drawing covered, kept so that a
    // present does not allocate.
    std::vector<SDL_Rect> drawn_;
    std::vector<int> columns_;  // the page column each output column shows, where no whole multiple does
    int columnsFor_ = -1;       // the placed width they are for
    // Key waits block on the X connection itself where there is one: SDL's own
    // wait sends itself a wake-up message through the server for each event.
    int x11Connection_ = -1;
    // The window system was looked at and nothing was sent to it since: what it
    // sends next wakes a wait on its connection without another look first.
    bool lookedSinceDrawing_ = false;
    // The window's size before it went full screen, to come back to.
    int windowedWidth_ = 0;
    int windowedHeight_ = 0;
    char textToDrop_ = 0;       // the digit a Shift+keypad key also types (see textTypedWith)
    bool closeQueued_ = false;  // the SDL_QUIT that follows a window close is the same request
};
