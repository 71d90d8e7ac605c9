// The windowed game: the SDL back end under the game.

#include <exception>
#include <iostream>
#include <optional>

#include "shell/icon.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/startup.h"

int main([[maybe_unused]] int argc, [[maybe_unused]] char* argv[]) {
    constexpr int kWindowIconScale = 4;  // 64 pixels, a size every window system takes
    std::optional<SdlBackend> window;
    try {
        window.emplace(WindowIcon{kIconSize * kWindowIconScale, iconPixels(kWindowIconScale)});
    } catch (const SdlError& e) {
        std::cerr << "gravemire: " << e.what() << '\n';
        return 1;
    }
    installBackend(&*window);
    try {
        return runGame();
    } catch (const ProgramExit& e) {
        return e.code;
    } catch (const std::exception& e) {
        std::cerr << "gravemire: stopped by an internal error: " << e.what() << '\n';
        return 1;
    }
}
