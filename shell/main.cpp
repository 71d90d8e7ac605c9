// The windowed game: the SDL back end under the game.

#include <exception>
#include <iostream>
#include <optional>

#include "shell/platform/screen.h"
#include "shell/platform/sdl_backend.h"
#include "shell/startup.h"

int main([[maybe_unused]] int argc, [[maybe_unused]] char* argv[]) {
    std::optional<SdlBackend> window;
    try {
        window.emplace();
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
