#include "shell/sdl_backend.h"

#include <algorithm>
#include <cstring>

#include "shell/cp437.h"
#include "shell/screen.h"
#include "shell/sdl_keys.h"

namespace {

// A game that stops reading keys must not make the queue grow without end.
constexpr std::size_t kMaxQueuedKeys = 256;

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
    if (isSet("WAYLAND_DISPLAY")) named += (named.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + shown("WAYLAND_DISPLAY"));
    throw SdlError("no display to show the game window on: cannot connect to " + named +
                   " (is that display running, and may this user open windows on it?)");
}

// Where the page goes in an output of this size: the largest whole multiple
// that fits, centred. Only an output smaller than the page is scaled down.
SDL_Rect pageRect(int outW, int outH) {
    const int scale = std::min(outW / kPageWidth, outH / kPageHeight);
    int w = kPageWidth * scale;
    int h = kPageHeight * scale;
    if (scale < 1) {
        w = std::min(outW, outH * kPageWidth / kPageHeight);
        h = w * kPageHeight / kPageWidth;
    }
    return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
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

SdlBackend::SdlBackend() : shown_(static_cast<std::size_t>(kPageWidth) * kPageHeight, 0) {
    openWindow();

    // No vsync: the game presents before every poll and must not be held to the refresh rate.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) fail("cannot draw into the game window");
    createTexture();

    SDL_StartTextInput();
    upload();
    repaint();
}

int openingScale(int usableWidth, int usableHeight) {
    const auto fits = [&](long long scale) {
        return kPageWidth * scale * 100 <= usableWidth * 85LL && kPageHeight * scale * 100 <= usableHeight * 85LL;
    };
    int scale = 1;
    while (fits(scale + 1)) ++scale;
    return scale;
}

// Sizes are in the display's own units: where it reports a content scale the
// drawable has more pixels than that, and the page is scaled to those pixels.
void SdlBackend::openWindow() {
    const int display = displayInUse();
    SDL_Rect usable{0, 0, kPageWidth, kPageHeight};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    const int scale = openingScale(usable.w, usable.h);
    const int w = kPageWidth * scale;
    const int h = kPageHeight * scale;
    const int x = usable.w >= w ? usable.x + (usable.w - w) / 2 : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    const int y = usable.h >= h ? usable.y + (usable.h - h) / 2 : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    window_.reset(SDL_CreateWindow("", x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) fail("cannot open the game window");
    SDL_SetWindowMinimumSize(window_.get(), kPageWidth, kPageHeight);
}

void SdlBackend::createTexture() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, kPageWidth, kPageHeight));
    if (!texture_) fail("cannot draw into the game window");
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
}

void SdlBackend::setTitle(std::string_view title) {
    SDL_SetWindowTitle(window_.get(), cp437ToUtf8(title).c_str());
}

std::string SdlBackend::pollKey() {
    pumpEvents();
    if (keys_.empty()) return "";
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void SdlBackend::waitForKey() {
    pumpEvents();
    while (keys_.empty()) {
        SDL_Event e;
        if (SDL_WaitEvent(&e) == 0) {
            // The event system failed; wait a little rather than spin.
            SDL_Delay(10);
            continue;
        }
        handle(e);
        pumpEvents();
    }
}

void SdlBackend::sleepMs(int ms) {
    // Sleeping inside SDL's event wait keeps the window painted and keys queued.
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(ms, 0));
    for (;;) {
        pumpEvents();
        const Uint64 now = SDL_GetTicks64();
        if (now >= until) return;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(until - now)) != 0) handle(e);
    }
}

double SdlBackend::timerSeconds() {
    // Split so the fraction keeps its precision however long the machine has run.
    const Uint64 count = SDL_GetPerformanceCounter();
    const Uint64 freq = SDL_GetPerformanceFrequency();
    return static_cast<double>(count / freq) + static_cast<double>(count % freq) / static_cast<double>(freq);
}

void SdlBackend::present(const Page& visible) {
    if (std::memcmp(shown_.data(), visible.pixels.data(), shown_.size() * sizeof(std::uint32_t)) == 0) return;
    std::copy(visible.pixels.begin(), visible.pixels.end(), shown_.begin());
    upload();
    repaint();
}

void SdlBackend::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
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
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                repaint();
            break;
        case SDL_RENDER_DEVICE_RESET:
            createTexture();
            [[fallthrough]];
        case SDL_RENDER_TARGETS_RESET:
            upload();
            repaint();
            break;
        default: break;
    }
    queueKeys(translateSdlEvent(e));
}

void SdlBackend::queueKeys(const std::string& keys) {
    if (keys.empty()) return;
    // Typed text never holds 0xFF (see translateSdlEvent), so this tells the two apart.
    if (keys.size() == 2 && keys[0] == '\xFF') {
        if (keys_.size() < kMaxQueuedKeys) keys_.push_back(keys);
        return;
    }
    for (const char c : keys) {
        if (keys_.size() >= kMaxQueuedKeys) return;
        keys_.emplace_back(1, c);
    }
}

void SdlBackend::upload() {
    if (SDL_UpdateTexture(texture_.get(), nullptr, shown_.data(), kPageWidth * kPixelBytes) != 0)
        SDL_Log("page upload failed: %s", SDL_GetError());
}

void SdlBackend::repaint() {
    SDL_Renderer* r = renderer_.get();
    int outW = 0;
    int outH = 0;
    if (SDL_GetRendererOutputSize(r, &outW, &outH) != 0) SDL_GetWindowSize(window_.get(), &outW, &outH);
    const SDL_Rect dst = pageRect(outW, outH);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, texture_.get(), nullptr, &dst);
    SDL_RenderPresent(r);
}

void SdlBackend::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        SDL_Log("fullscreen switch failed: %s", SDL_GetError());
    repaint();
}
