// The windowed game: the SDL back end under the game.

#include <exception>
#include <iostream>
#include <optional>

#include "platform/key_map_file.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/command_line.h"
#include "shell/games_list.h"
#include "shell/icon.h"
#include "shell/recorded_run.h"
#include "shell/startup.h"

int main(int argc, char* argv[]) {
    // Questions about the game are answered on the terminal, with no window and no display needed.
    const CommandLine line = parseCommandLine(argc, argv);
    if (const std::optional<int> status = answerCommandLine(line, std::cout, std::cerr)) return *status;
    if (line.request == CommandLine::Request::Games) return printGamesList(std::cout, std::cerr);
    // A recording that cannot be played is told before any window opens.
    std::optional<Recording> replay;
    if (line.request == CommandLine::Request::Replay) {
        RecordingOrError read = readRecordingFile(line.recording);
        if (!read.recording) {
            std::cerr << "gravemire: " << read.error << '\n';
            return 2;
        }
        replay = std::move(read.recording);
    }

    constexpr int kWindowIconScale = 4;  // 64 pixels, a size every window system takes
    std::optional<SdlBackend> window;
    try {
        window.emplace(WindowIcon{kIconSize * kWindowIconScale, iconPixels(kWindowIconScale)});
    } catch (const SdlError& e) {
        std::cerr << "gravemire: " << e.what() << '\n';
        return 1;
    }
    installBackend(&*window);
    // Only a game that has a window to play in writes the example key map.
    usePlayersKeyMap(std::cerr);
    try {
        if (replay) return replayInWindow(std::move(*replay), line.recording);
        return playRecordedGame(line.seed);
    } catch (const ProgramExit& e) {
        return e.code;
    } catch (const std::exception& e) {
        std::cerr << "gravemire: stopped by an internal error: " << e.what() << '\n';
        return 1;
    }
}
