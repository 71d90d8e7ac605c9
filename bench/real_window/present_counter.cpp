// Counts what the game hands to the window system, for bench/real_window.sh.
// Loaded with LD_PRELOAD, it wraps SDL's present calls and keeps two 64-bit
// counts in the file named by GRAVEMIRE_PRESENT_COUNTER: the presents, and the
// window pixels they handed on. With GRAVEMIRE_BENCH_CLOCK (whole seconds) the
// game's timer and the clock and process id it seeds from read fixed values, so
// it seeds the same level on every run and a fixed walk walks the same cells.
// The game itself is not changed.

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

struct Counts {
    std::uint64_t presents;
    std::uint64_t pixels;
};

Counts* counts() {
    static Counts* shared = []() -> Counts* {
        const char* path = std::getenv("GRAVEMIRE_PRESENT_COUNTER");
        if (path == nullptr) return nullptr;
        const int fd = open(path, O_RDWR | O_CREAT, 0600);
        if (fd < 0) return nullptr;
        void* mapped = ftruncate(fd, sizeof(Counts)) == 0
                           ? mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                           : MAP_FAILED;
        close(fd);
        return mapped == MAP_FAILED ? nullptr : static_cast<Counts*>(mapped);
    }();
    return shared;
}

void count(std::uint64_t pixels) {
    if (Counts* c = counts()) {
        ++c->presents;
        c->pixels += pixels;
    }
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

const char* benchClock() {
    static const char* clock = std::getenv("GRAVEMIRE_BENCH_CLOCK");
    return clock;
}

// Whether code at this address is the game's own, not SDL's or the X library's.
bool inGame(const void* address) {
    Dl_info game{};
    Dl_info caller{};
    return dladdr(reinterpret_cast<const void*>(getauxval(AT_PHDR)), &game) != 0 && dladdr(address, &caller) != 0 &&
           caller.dli_fbase == game.dli_fbase;
}

}  // namespace

std::chrono::system_clock::time_point std::chrono::system_clock::now() noexcept {
    static const auto real = ::next<time_point (*)()>("_ZNSt6chrono3_V212system_clock3nowEv");
    if (benchClock() == nullptr) return real();
    return time_point(std::chrono::seconds(std::strtoll(benchClock(), nullptr, 10)));
}

extern "C" {

// SDL names the window's process by its id, which xdotool finds it by: only the game's own call is fixed.
pid_t getpid(void) {
    static const auto real = next<pid_t (*)()>("getpid");
    if (benchClock() != nullptr && inGame(__builtin_return_address(0))) return 4242;
    return real();
}

Uint64 SDLCALL SDL_GetPerformanceCounter(void) {
    static const auto real = next<Uint64 (*)()>("SDL_GetPerformanceCounter");
    if (benchClock() == nullptr) return real();
    return std::strtoull(benchClock(), nullptr, 10) * SDL_GetPerformanceFrequency();
}

void SDLCALL SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    count(static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h));
    real(renderer);
}

int SDLCALL SDL_UpdateWindowSurface(SDL_Window* window) {
    static const auto real = next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    count(static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h));
    return real(window);
}

int SDLCALL SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
    static const auto real = next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    std::uint64_t pixels = 0;
    for (int i = 0; i < numrects; ++i)
        pixels += static_cast<std::uint64_t>(rects[i].w) * static_cast<std::uint64_t>(rects[i].h);
    count(pixels);
    return real(window, rects, numrects);
}

}  // extern "C"
