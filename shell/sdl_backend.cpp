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
    throw SdlError(std::string(what) + ": " + SDL_GetError());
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

}  // namespace

SdlBackend::Library::Library() {
    // Ctrl+C in the terminal should still end the program instead of
    // arriving as a close request the game may ignore.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) fail("cannot start SDL");
}

SdlBackend::Library::~Library() { SDL_Quit(); }

SdlBackend::SdlBackend() : shown_(static_cast<std::size_t>(kPageWidth) * kPageHeight, 0) {
    window_.reset(SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPageWidth,
                                   kPageHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) fail("cannot open the window");
    SDL_SetWindowMinimumSize(window_.get(), kPageWidth, kPageHeight);

    // No vsync: the game presents before every poll and must not be held to the refresh rate.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) fail("cannot create a renderer");
    createTexture();

    SDL_StartTextInput();
    upload();
    repaint();
}

void SdlBackend::createTexture() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, kPageWidth, kPageHeight));
    if (!texture_) fail("cannot create the page texture");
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
