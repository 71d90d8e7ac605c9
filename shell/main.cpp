// The game on the desktop: the SDL back end under the game, or the terminal
// back end where asked for or where no window can open but a terminal is there.

#include <exception>
#include <iostream>
#include <optional>

#include "catalog/tiles.h"
#include "platform/key_map_file.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/terminal/terminal_backend.h"
#include "shell/command_line.h"
#include "shell/games_list.h"
#include "shell/icon.h"
#include "shell/recorded_run.h"

namespace {

// The mini-map packs about 8x8 map cells into each terminal cell: there the
// squares a player looks for go first, in the maps' colours: the player, items,
// stairs, doors, water, then the ground and the walls, then what is left.
BlockRules mapBlockRules() {
    constexpr PageRegion kMiniMapBox{517, 355, 86, 86};
    const auto squareOf = [](std::int32_t tile) { return tileRow(tile)->mapColor; };
    return BlockRules{kMiniMapBox,
                      {0x00FF00, 0xFFFF00, squareOf(TileCode::StairsUp), squareOf(TileCode::DoorClosedNS),
                       squareOf(TileCode::Water), squareOf(TileCode::Floor), squareOf(TileCode::Wall)}};
}

// The game on the back end installed, recorded, or the recording replayed:
// the same for the window and the terminal.
int playOnBackend(const CommandLine& line, std::optional<Recording>& replay) {
    if (replay) return replayInWindow(std::move(*replay), line.recording);
    return playRecordedGame(line.seed);
}

int playInTerminal(const CommandLine& line, std::optional<Recording>& replay) {
    // Read before the terminal is taken, so that its warnings stay readable.
    usePlayersKeyMap(std::cerr);
    std::optional<TerminalBackend> terminal;
    try {
        terminal.emplace(mapBlockRules());
    } catch (const TerminalError& e) {
        std::cerr << "gravemire: cannot play in the terminal: " << e.what() << '\n';
        return 1;
    }
    installBackend(&*terminal);
    try {
        return playOnBackend(line, replay);
    } catch (const ProgramExit& e) {
        return e.code;
    } catch (const std::exception& e) {
        terminal.reset();  // the message goes to the main screen, not the game's
        std::cerr << "gravemire: stopped by an internal error: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace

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

    if (line.terminal) {
        if (!TerminalBackend::available()) {
            std::cerr << "gravemire: --terminal plays in a terminal, and standard input and output are none\n";
            return 1;
        }
        return playInTerminal(line, replay);
    }

    constexpr int kWindowIconScale = 4;  // 64 pixels, a size every window system takes
    std::optional<SdlBackend> window;
    try {
        window.emplace(WindowIcon{kIconSize * kWindowIconScale, iconPixels(kWindowIconScale)});
    } catch (const SdlError& e) {
        // Over SSH without a display, the terminal it came in by is there to play in.
        if (TerminalBackend::available()) return playInTerminal(line, replay);
        std::cerr << "gravemire: " << e.what() << '\n';
        return 1;
    }
    installBackend(&*window);
    // Only a game that has a window to play in writes the example key map.
    usePlayersKeyMap(std::cerr);
    try {
        return playOnBackend(line, replay);
    } catch (const ProgramExit& e) {
        return e.code;
    } catch (const std::exception& e) {
        std::cerr << "gravemire: stopped by an internal error: " << e.what() << '\n';
        return 1;
    }
}
