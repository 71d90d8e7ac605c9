#include "shell/startup.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include "character/game_end.h"
#include "character/generation.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "dungeon/level_change.h"
#include "items/underfoot.h"
#include "platform/backend.h"
#include "platform/input_tap.h"
#include "platform/screen.h"
#include "shell/command_loop.h"
#include "shell/title_menu.h"
#include "state/item.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/sound.h"

namespace {

std::uint32_t seedFromClock() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return startupSeed(static_cast<std::uint64_t>(ticks), static_cast<std::uint64_t>(::getpid()));
}

void startNewGame() {
    level.showHealthBars = 1;
    generateCharacter();
    level.levelNumber = 1;
    enterLevel();
}

// The main menu until a game is under way; a failed load comes back here.
void chooseGame() {
    for (;;) {
        const int choice = showMainMenu();
        if (choice == kMenuQuit) endProgram(0);
        if (choice == kMenuLoadGame) {
            if (loadGame() == 1) {
                refreshView();
                return;
            }
            setColor(0xFFFFFF, 0x000000);
            clearScreen();
            print("Could not load game. Press any key.\n");
            if (!saveFolderNote().empty()) print(saveFolderNote() + "\n");
            waitAnyKey();
            continue;
        }
        startNewGame();
        return;
    }
}

// Asked through the tap, so that a replay answers as the recorded game's folder did.
bool anotherGameRuns() {
    InputTap* tap = inputTap();
    if (tap != nullptr)
        if (const std::optional<bool> replayed = tap->replayedFolderBusy()) return *replayed;
    const bool busy = lockSaveFolder() == FolderLock::Busy;
    if (tap != nullptr) tap->folderBusy(busy);
    return busy;
}

// A second game in the folder would mix its saves with the first one's.
void refuseIfAnotherGameRuns() {
    if (!anotherGameRuns()) return;
    std::cerr << kAnotherGameRunning << '\n';
    print(std::string(kAnotherGameRunning) + "\n");
    waitAnyKey();
    endProgram(1);
}

}  // namespace

void startGame(std::optional<std::uint32_t> seed) {
    backend().setTitle("Gravemire 1.0");
    seedRandom(tappedSeed(seed ? *seed : seedFromClock()));
    setVisiblePage(0);
    setWorkPage(0);
    setColor(0xFFFFFF, 0x000000);
    clearScreen();
    refuseIfAnotherGameRuns();
    showTitleScreen();
    chooseGame();
}

void resetProgramState() {
    resetRecords();
    settings = Settings{};
    resetSound();
    clearMessageHistory();
    resetGameOutcome();
    resetScreen();
}

int runGame(std::optional<std::uint32_t> seed) {
    bool underWay = false;
    try {
        startGame(seed);
        underWay = true;
        if (InputTap* tap = inputTap()) tap->gameStarted(storedName(player.name));
        runCommandLoop();
    } catch (const ProgramExit& exit) {
        return exit.code;
    } catch (const HungUp&) {
        // The hang-up came to a screen that waits for a key of its own: the
        // game is saved as the command loop would have saved it.
        return !underWay || saveGame() == 1 ? 0 : 1;
    }
}
