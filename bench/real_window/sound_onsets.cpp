// Notes when the game's sounds leave it, for bench/sound.sh. Loaded with
// LD_PRELOAD into a game playing through SDL's disk audio driver, it wraps the
// C library's fopen and fwrite: each block the device takes from the game's
// mixer is looked at as it is written to the file named by SDL_DISKAUDIOFILE,
// before the file's buffering holds it back. The wall-clock time (nanoseconds)
// at which a sound began, the first block with a sample past
// GRAVEMIRE_SOUND_THRESHOLD after a tenth of a second below it, goes one a line
// into the file named by GRAVEMIRE_SOUND_ONSETS. The game itself is not changed.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

FILE* device = nullptr;
long quietSamples = 1'000'000;

bool isDeviceFile(const char* path) {
    const char* named = std::getenv("SDL_DISKAUDIOFILE");
    return path != nullptr && named != nullptr && std::strcmp(path, named) == 0;
}

void note(const void* data, std::size_t bytes) {
    static const int threshold = [] {
        const char* t = std::getenv("GRAVEMIRE_SOUND_THRESHOLD");
        return t != nullptr ? std::atoi(t) : 8000;
    }();
    static const int out = [] {
        const char* path = std::getenv("GRAVEMIRE_SOUND_ONSETS");
        return path != nullptr ? ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0600) : -1;
    }();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto* samples = static_cast<const std::int16_t*>(data);
    bool loud = false;
    for (std::size_t i = 0; i < bytes / 2 && !loud; ++i) loud = samples[i] > threshold || samples[i] < -threshold;
    if (loud && quietSamples >= 22050 / 10 && out >= 0) {
        const std::string line =
            std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + "\n";
        if (::write(out, line.data(), line.size()) < 0) {}
    }
    quietSamples = loud ? 0 : quietSamples + static_cast<long>(bytes / 2);
}

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    FILE* f = real(path, mode);
    if (f != nullptr && isDeviceFile(path)) device = f;
    return f;
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    FILE* f = real(path, mode);
    if (f != nullptr && isDeviceFile(path)) device = f;
    return f;
}

extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count, FILE* f) {
    static const auto real = next<std::size_t (*)(const void*, std::size_t, std::size_t, FILE*)>("fwrite");
    if (device != nullptr && f == device) note(data, size * count);
    return real(data, size, count, f);
}
