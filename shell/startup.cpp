#include "shell/startup.h"

#include <cmath>

#include "character/generation.h"
#include "dungeon/level_change.h"
#include "display/map_view.h"
#include "shell/command_loop.h"
#include "shell/screen.h"
#include "shell/title_menu.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/save_files.h"

namespace {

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
            waitAnyKey();
            continue;
        }
        startNewGame();
        return;
    }
}

}  // namespace

int runGame(std::optional<std::uint32_t> seed) {
    try {
        backend().setTitle("Gravemire 1.0");
        const double now = timerSeconds();
        seedRandom(seed ? *seed : static_cast<std::uint32_t>(std::fmod(now * 1000.0, 4294967296.0)));
        setVisiblePage(0);
        setWorkPage(0);
        setColor(0xFFFFFF, 0x000000);
        clearScreen();
        showTitleScreen();
        chooseGame();
        runCommandLoop();
    } catch (const ProgramExit& exit) {
        return exit.code;
    }
}
