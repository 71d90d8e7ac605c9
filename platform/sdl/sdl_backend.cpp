#include "platform/sdl/sdl_backend.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_texts.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_keys.h"

namespace {

constexpr int kPixelBytes = static_cast<int>(sizeof(std::uint32_t));

[[noreturn]] void fail(std::string_view what) {
    std::string why = SDL_GetError();
    std::replace(why.begin(), why.end(), '\n', ' ');
    throw SdlError(std::string(what) + ": " + why);
}

bool isSet(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && *value != '\0';
}

// An environment value as it may appear in a message: printable and short.
std::string shown(const char* name) {
    std::string text;
    for (const char* c = SDL_getenv(name); c != nullptr && *c != '\0' && text.size() < 80; ++c)
        text += *c >= 0x20 && *c < 0x7F ? *c : '?';
    return text;
}

// SDL's drivers that can show a window to someone. Offscreen and dummy draw
// nowhere, so a game started without a display would wait forever for keys.
// Wayland is left out when its library could not even look for a compositor,
// since it then prints its own complaint.
std::string windowDrivers() {
    const bool waylandReachable = isSet("WAYLAND_DISPLAY") || isSet("WAYLAND_SOCKET") || isSet("XDG_RUNTIME_DIR");
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !waylandReachable) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

[[noreturn]] void failNoDisplay() {
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        throw SdlError(
            "no display to show the game window on: neither DISPLAY nor WAYLAND_DISPLAY is set "
            "(start the game inside a desktop session, or over ssh -X)");
    }
    std::string named;
    if (isSet("DISPLAY")) named += "DISPLAY=" + shown("DISPLAY");
    if (isSet("WAYLAND_DISPLAY"))
        named += (named.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + shown("WAYLAND_DISPLAY"));
    throw SdlError("no display to show the game window on: cannot connect to " + named +
                   " (is that display running, and may this user open windows on it?)");
}

SDL_Rect pageRect(int outW, int outH) {
    const PagePlacement p = pagePlacement(outW, outH);
    return SDL_Rect{p.x, p.y, p.width, p.height};
}

// A whole multiple of the page: every page pixel the same square.
bool isWholeMultiple(const SDL_Rect& placed) {
    return placed.w >= kPageWidth && placed.w % kPageWidth == 0 && placed.h == placed.w / kPageWidth * kPageHeight;
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The page's pixels seen as an SDL surface, for SDL's own blitting.
SurfacePtr pageSurface(const PagePixels& pixels) {
    return SurfacePtr(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels.data()), kPageWidth, kPageHeight, 32,
                                           kPageWidth * kPixelBytes, SDL_PIXELFORMAT_RGB888),
        SDL_FreeSurface);
}

// The descriptor of the window's X connection, or -1 on other systems.
int x11Descriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
    (void)window;
    return -1;
}

// The display under the mouse pointer, where the player is looking; else the first.
int displayInUse() {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    const SDL_Point pointer{x, y};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) return i;
    }
    return 0;
}

}  // namespace

SdlBackend::Library::Library() {
    // Ctrl+C in the terminal should still end the program instead of
    // arriving as a close request the game may ignore.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A driver the user names in SDL_VIDEODRIVER is theirs to choose, even one that shows nothing.
    const bool driverNamed = isSet("SDL_VIDEODRIVER");
    if (!driverNamed) {
        const std::string drivers = windowDrivers();
        if (drivers.empty()) failNoDisplay();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        if (!driverNamed) failNoDisplay();
        fail("cannot start the video driver named in SDL_VIDEODRIVER (" + shown("SDL_VIDEODRIVER") + ")");
    }
}

SdlBackend::Library::~Library() { SDL_Quit(); }

SdlBackend::SdlBackend(const WindowIcon& icon) {
    // X11 hands changed boxes of its window surface to the server directly
    // (shared memory); SDL would otherwise route the surface through an OpenGL
    // texture and send the whole window on every present. Other systems keep
    // SDL's choice, as some have no window surface of their own.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Where SDL does scale the surface (a display with a content scale), it must not blur it.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    openWindow(icon);
    if (SDL_GetWindowSurface(window_.get()) == nullptr) fail("cannot draw into the game window");
    x11Connection_ = x11Descriptor(window_.get());
    SDL_StartTextInput();
    repaint();
}

// Sizes are in the display's own units: where it reports a content scale the
// drawable has more pixels than that, and the page is scaled to those pixels.
void SdlBackend::openWindow(const WindowIcon& icon) {
    const int display = displayInUse();
    SDL_Rect usable{0, 0, kPageWidth, kPageHeight};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    const int scale = openingScale(usable.w, usable.h);
    const auto place = [&](int scaleNow, int frameW, int frameH) {
        const int w = kPageWidth * scaleNow;
        const int h = kPageHeight * scaleNow;
        const int x = usable.w >= w + frameW ? usable.x + (usable.w - w - frameW) / 2
                                             : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        const int y = usable.h >= h + frameH ? usable.y + (usable.h - h - frameH) / 2
                                             : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        return SDL_Rect{x, y, w, h};
    };
    const SDL_Rect first = place(scale, 0, 0);
    window_.reset(
        SDL_CreateWindow("", first.x, first.y, first.w, first.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) fail("cannot open the game window");
    SDL_SetWindowMinimumSize(window_.get(), kPageWidth, kPageHeight);
    // The frame a window manager puts round the window is known only once it is
    // shown; a window that with it would not fit the room is made one multiple smaller.
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0) {
        const int framed = openingScale(usable.w, usable.h, left + right, top + bottom);
        if (framed < scale) {
            const SDL_Rect smaller = place(framed, left + right, top + bottom);
            SDL_SetWindowSize(window_.get(), smaller.w, smaller.h);
            SDL_SetWindowPosition(window_.get(), smaller.x + left, smaller.y + top);
        }
    }

    if (icon.size < 1 ||
        icon.pixels.size() != static_cast<std::size_t>(icon.size) * static_cast<std::size_t>(icon.size))
        return;
    // SDL copies the pixels into the window's icon and never writes through them.
    const SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.pixels.data()), icon.size, icon.size, 32,
                                           icon.size * kPixelBytes, SDL_PIXELFORMAT_ARGB8888),
        SDL_FreeSurface);
    if (surface) SDL_SetWindowIcon(window_.get(), surface.get());
}

void SdlBackend::setTitle(std::string_view title) {
    lookedSinceDrawing_ = false;
    SDL_SetWindowTitle(window_.get(), cp437ToUtf8(title).c_str());
}

std::string SdlBackend::pollKey() {
    if (keys_.empty()) pumpEvents();
    if (keys_.empty()) return "";
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void SdlBackend::waitForKey() {
    audio_.closeWhenSilent();
    // A look just taken, with nothing drawn since, left nothing behind to wait through.
    if (keys_.empty() && !lookedSinceDrawing_) pumpEvents();
    while (keys_.empty() && x11Connection_ >= 0) {
        // Everything the server sent is taken by the pump, so what comes next wakes the wait.
        pollfd connection{x11Connection_, POLLIN, 0};
        if (poll(&connection, 1, -1) < 0 && errno != EINTR) x11Connection_ = -1;
        if ((connection.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) x11Connection_ = -1;
        pumpEvents();
    }
    while (keys_.empty()) {
        SDL_Event e;
        if (SDL_WaitEvent(&e) == 0) {
            // The event system failed; wait a little rather than spin.
            SDL_Delay(10);
            continue;
        }
        handle(e);
    }
}

void SdlBackend::sleepMs(int ms) {
    // A plain sleep, looking at the window between short stretches of it: SDL's
    // timed event wait would wake the program once more for every event it queues.
    // The next key look follows a sleep, so the last stretch ends without a look.
    constexpr int kLongestNap = 20;
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(ms, 0));
    for (Uint64 now = SDL_GetTicks64(); now < until; now = SDL_GetTicks64()) {
        if (until - now <= kLongestNap) {
            SDL_Delay(static_cast<Uint32>(until - now));
            return;
        }
        SDL_Delay(kLongestNap);
        pumpEvents();
    }
}

bool SdlBackend::waitForKeyFor(int ms) {
    if (keys_.empty()) pumpEvents();
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(ms, 0));
    while (keys_.empty()) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= until) return false;
        const int left = static_cast<int>(until - now);
        if (x11Connection_ >= 0) {
            pollfd connection{x11Connection_, POLLIN, 0};
            if (poll(&connection, 1, left) < 0 && errno != EINTR) x11Connection_ = -1;
            if ((connection.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) x11Connection_ = -1;
            pumpEvents();
        } else {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, left) != 0) handle(e);
        }
    }
    return true;
}

double SdlBackend::timerSeconds() {
    // Split so the fraction keeps its precision however long the machine has run.
    const Uint64 count = SDL_GetPerformanceCounter();
    const Uint64 freq = SDL_GetPerformanceFrequency();
    return static_cast<double>(count / freq) + static_cast<double>(count % freq) / static_cast<double>(freq);
}

void SdlBackend::present(const PagePixels& shown, std::span<const PageRegion> changed) {
    shown_ = &shown;
    lookedSinceDrawing_ = false;
    SDL_Surface* surface = windowSurface();
    if (surface == nullptr) return;
    const SDL_Rect placed = pageRect(surface->w, surface->h);
    // A window smaller than the page (only full screen on a tiny display) is not
    // drawn pixel for pixel anyway: it is redrawn whole.
    if (placed.w < kPageWidth) {
        repaint();
        return;
    }
    drawRegions(surface, placed, changed);
    if (SDL_UpdateWindowSurfaceRects(window_.get(), drawn_.data(), static_cast<int>(drawn_.size())) != 0)
        SDL_Log("showing the page failed: %s", SDL_GetError());
}

// One look at the window system, then what it queued: SDL_PollEvent would
// ask the window system again for every event it returns.
void SdlBackend::pumpEvents() {
    SDL_PumpEvents();
    SDL_Event e;
    lookedSinceDrawing_ = true;
    // What an event does (a repaint, a resize) may draw and clear the mark again.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(e);
}

void SdlBackend::handle(const SDL_Event& e) {
    const bool quitAfterClose = closeQueued_ && e.type == SDL_QUIT;
    closeQueued_ = e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE;
    if (quitAfterClose) return;

    if (isFullscreenToggle(e)) {
        toggleFullscreen();
        return;
    }
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) keepMinimumSize();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) repaint();
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET: repaint(); break;
        default: break;
    }
    if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT) {
        const char drop = std::exchange(textToDrop_, textTypedWith(e));
        if (drop != 0 && e.type == SDL_TEXTINPUT && e.text.text[0] == drop && e.text.text[1] == '\0') return;
    }
    queueKeys(translateSdlEvent(e));
}

void SdlBackend::queueKeys(const std::string& keys) { queueKeyTexts(keys_, keys); }

SDL_Rect SdlBackend::drawRegion(SDL_Surface* surface, const SDL_Rect& placed, const PageRegion& r) {
    if (!isWholeMultiple(placed)) return drawRegionSharply(surface, placed, r);
    const int scale = std::max(placed.w / kPageWidth, 1);
    const SDL_Rect to{placed.x + r.x * scale, placed.y + r.y * scale, r.width * scale, r.height * scale};
    if (surface->format->format != SDL_PIXELFORMAT_RGB888) {
        // Any other format of window goes through SDL's own conversion and stretching.
        const SurfacePtr page = pageSurface(*shown_);
        const SDL_Rect from{r.x, r.y, r.width, r.height};
        SDL_Rect into = to;
        if (!page || SDL_BlitScaled(page.get(), &from, surface, &into) != 0)
            SDL_Log("drawing the page failed: %s", SDL_GetError());
        return to;
    }
    // The page's own format: each page pixel becomes a square of scale x scale.
    auto* rows = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(to.y) * surface->pitch;
    const std::size_t rowBytes = static_cast<std::size_t>(to.w) * sizeof(std::uint32_t);
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::uint32_t* from = shown_->data() + y * kPageWidth + r.x;
        auto* first = reinterpret_cast<std::uint32_t*>(rows) + to.x;
        if (scale == 1) {
            std::memcpy(first, from, rowBytes);
        } else {
            std::uint32_t* out = first;
            for (int i = 0; i < r.width; ++i) out = std::fill_n(out, scale, from[i]);
        }
        rows += surface->pitch;
        for (int copy = 1; copy < scale; ++copy, rows += surface->pitch)
            std::memcpy(rows + to.x * kPixelBytes, first, rowBytes);
    }
    return to;
}

// No whole multiple: each page pixel a block of the nearest output pixels,
// whose sides differ by at most one, never blended.
SDL_Rect SdlBackend::drawRegionSharply(SDL_Surface* surface, const SDL_Rect& placed, const PageRegion& r) {
    const int x0 = blockEdge(r.x, placed.w, kPageWidth), x1 = blockEdge(r.x + r.width, placed.w, kPageWidth);
    const int y0 = blockEdge(r.y, placed.h, kPageHeight), y1 = blockEdge(r.y + r.height, placed.h, kPageHeight);
    const SDL_Rect to{placed.x + x0, placed.y + y0, x1 - x0, y1 - y0};
    if (to.w <= 0 || to.h <= 0) return to;
    if (surface->format->format != SDL_PIXELFORMAT_RGB888) {
        const SurfacePtr page = pageSurface(*shown_);
        const SDL_Rect from{r.x, r.y, r.width, r.height};
        SDL_Rect into = to;
        if (!page || SDL_BlitScaled(page.get(), &from, surface, &into) != 0)
            SDL_Log("drawing the page failed: %s", SDL_GetError());
        return to;
    }
    if (columnsFor_ != placed.w) {
        columns_.resize(static_cast<std::size_t>(placed.w));
        for (int x = 0; x < placed.w; ++x) columns_[static_cast<std::size_t>(x)] = pagePixelAt(x, placed.w, kPageWidth);
        columnsFor_ = placed.w;
    }
    auto* rows = static_cast<std::uint8_t*>(surface->pixels);
    int shownRow = -1;
    const std::uint32_t* lastDrawn = nullptr;
    for (int y = y0; y < y1; ++y) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(placed.y + y) * surface->pitch) +
            placed.x + x0;
        const int pageRow = pagePixelAt(y, placed.h, kPageHeight);
        if (pageRow == shownRow) {
            std::memcpy(out, lastDrawn, static_cast<std::size_t>(to.w) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* from = shown_->data() + pageRow * kPageWidth;
        for (int x = x0; x < x1; ++x) out[x - x0] = from[columns_[static_cast<std::size_t>(x)]];
        shownRow = pageRow;
        lastDrawn = out;
    }
    return to;
}

SDL_Surface* SdlBackend::windowSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (surface == nullptr) SDL_Log("no window surface to show the page: %s", SDL_GetError());
    return surface;
}

void SdlBackend::drawRegions(SDL_Surface* surface, const SDL_Rect& placed, std::span<const PageRegion> regions) {
    drawn_.clear();
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (const PageRegion& r : regions) drawn_.push_back(drawRegion(surface, placed, r));
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void SdlBackend::repaint() {
    lookedSinceDrawing_ = false;
    SDL_Surface* surface = windowSurface();
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const SDL_Rect placed = pageRect(surface->w, surface->h);
    if (shown_ != nullptr) {
        if (placed.w < kPageWidth) {
            const SurfacePtr page = pageSurface(*shown_);
            SDL_Rect into = placed;
            if (page) SDL_BlitScaled(page.get(), nullptr, surface, &into);
        } else {
            constexpr PageRegion kWholePage{0, 0, kPageWidth, kPageHeight};
            drawRegions(surface, placed, {&kWholePage, 1});
        }
    }
    if (SDL_UpdateWindowSurface(window_.get()) != 0) SDL_Log("showing the page failed: %s", SDL_GetError());
}

// A window manager holds the window to its minimum size; without one a resize
// by another program goes through, and the window is put back.
void SdlBackend::keepMinimumSize() {
    if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    if (w < kPageWidth || h < kPageHeight)
        SDL_SetWindowSize(window_.get(), std::max(w, kPageWidth), std::max(h, kPageHeight));
}

void SdlBackend::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) SDL_GetWindowSize(window_.get(), &windowedWidth_, &windowedHeight_);
    if (SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        SDL_Log("fullscreen switch failed: %s", SDL_GetError());
    // Leaving full screen, SDL takes the window for as large as the screen until
    // a window manager says otherwise, and without one none does: the picture
    // would be placed for a window that is not there.
    if (full && windowedWidth_ > 0) SDL_SetWindowSize(window_.get(), windowedWidth_, windowedHeight_);
    repaint();
}
