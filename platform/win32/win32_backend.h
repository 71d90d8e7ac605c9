#pragma once
// The Windows back end: a window that shows the visible page scaled by whole
// multiples, nearest pixel, of which only the changed boxes are stretched onto
// the window straight from the page the game hands over; and the keyboard as
// the game's key texts. Waits block in MsgWaitForMultipleObjects.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/win32_keys.h"

// What stopped the window from opening, as one line a player can act on.
struct Win32Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The window's icon: size pixels square, row by row as 0xAARRGGBB.
struct Win32Icon {
    int size = 0;
    std::vector<std::uint32_t> pixels;
};

// The whole-number scale the window opens at: the largest multiple of the
// page whose window (frame included) fits in the work area, and at least 1.
int windowScale(int workWidth, int workHeight, int frameWidth, int frameHeight);

class Win32Backend : public Backend {
public:
    // Throws Win32Error when the window cannot be made.
    explicit Win32Backend(const Win32Icon& icon);
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;
    ~Win32Backend() override;

    void setTitle(std::string_view title) override;
    std::string pollKey() override;
    void waitForKey() override;
    void sleepMs(int ms) override;
    bool waitForKeyFor(int ms) override;
    double timerSeconds() override;
    void present(const PagePixels& shown, std::span<const PageRegion> changed) override;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void openWindow(const Win32Icon& icon);
    void pumpMessages();
    void queueKeys(const std::string& keys);
    // Where the page lies in the client area now.
    RECT pagePlacement() const;
    // Stretches these boxes of the page last presented onto the window.
    void showRegions(HDC target, std::span<const PageRegion> regions);
    // Stretches one box of that page onto this rectangle of the window.
    void showBand(HDC target, const PageRegion& band, const RECT& onto);
    void paint();
    void toggleFullscreen();
    // The window's size for a client area of this size at the window's DPI.
    SIZE frameFor(int clientWidth, int clientHeight) const;

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    HDC windowDc_ = nullptr;  // the window's own (CS_OWNDC), valid as long as the window
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    // The page as shown, which the game keeps unchanged until the next present:
    // no copy of it here (one more page of memory), null before the first present.
    const PagePixels* shown_ = nullptr;

    std::deque<std::string> keys_;
    Win32TypedText typed_;
    LARGE_INTEGER frequency_{};
    // Full screen: the window's style and place to come back to.
    bool fullscreen_ = false;
    LONG_PTR windowedStyle_ = 0;
    WINDOWPLACEMENT windowedPlace_{};
};
