#pragma once
// The windowed back end: an SDL2 window that shows the visible page scaled by
// whole multiples, and the keyboard as the game's key texts.

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/backend.h"

// What stopped the window from opening, as one line a player can act on.
struct SdlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole-number scale the window opens at: the largest multiple of the page
// that fits in about 85 % of the display's usable area, and 1 when none does.
int openingScale(int usableWidth, int usableHeight);

class SdlBackend : public Backend {
public:
    // Throws SdlError when no display can show the window, or SDL, the window or
    // its renderer cannot be started.
    SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;
    ~SdlBackend() override = default;

    void setTitle(std::string_view title) override;
    std::string pollKey() override;
    void waitForKey() override;
    void sleepMs(int ms) override;
    double timerSeconds() override;
    void present(const Page& visible) override;

private:
    // SDL_Init and SDL_Quit; the first member, so SDL outlives the objects below.
    struct Library {
        Library();
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
    };

    void openWindow();
    void createTexture();
    void pumpEvents();
    void handle(const SDL_Event& e);
    void queueKeys(const std::string& keys);
    void upload();
    void repaint();
    void toggleFullscreen();

    Library library_;
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_{nullptr, SDL_DestroyWindow};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer_{nullptr, SDL_DestroyRenderer};
    std::unique_ptr<SDL_Texture, decltype(&SDL_DestroyTexture)> texture_{nullptr, SDL_DestroyTexture};

    std::deque<std::string> keys_;
    // A copy of the last page shown rather than a pointer to it: present skips
    // unchanged pages, and a repaint never depends on the game's page.
    std::vector<std::uint32_t> shown_;
    bool closeQueued_ = false;  // the SDL_QUIT that follows a window close is the same request
};
