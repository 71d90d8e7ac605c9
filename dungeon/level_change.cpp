/*
 * Moves the player between depths and builds the level arrived at. Both staircase commands go
 * through changeLevel to enterLevel, which builds from level.levelNumber, so the depth must be set
 * before it is called.
 */
#include "dungeon/level_change.h"

#include "character/game_end.h"
#include "display/map_view.h"
#include "dungeon/generator.h"
#include "items/underfoot.h"
#include "platform/screen.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"

namespace {

// The top always has rooms and the bottom is always a cave; between them a
// quarter of the levels are caves.
int chooseLayout() {
    if (level.levelNumber == 1) return kLayoutRooms;
    if (level.levelNumber == kDepths) return kLayoutCave;
    return percentChance(25) == 1 ? kLayoutCave : kLayoutRooms;
}

}  // namespace

void enterLevel() {
    clearScreen();
    // The old map has to go first, since rooms are placed only on solid Wall.
    clearLevel();
    level.layoutKind = chooseLayout();
    if (level.layoutKind == kLayoutCave) {
        generateCaveLevel();
    } else {
        generateRoomLevel();
    }
    level.entryFlag = percentChance(49);
    followMusic(musicOfDepth(level.levelNumber));
    refreshView();
}

void changeLevel(int depth) {
    // Must come before the new depth is set, or the wrong depth is counted.
    countDepartureFromCurrentDepth();
    level.levelNumber = depth;
    enterLevel();
}

void climb() {
    if (level.levelNumber <= 1) {
        escapeCheck();
        return;
    }
    playSound(Effect::StairsUp);
    changeLevel(level.levelNumber - 1);
}

void descend() {
    if (level.levelNumber >= kDepths) return;
    playSound(Effect::StairsDown);
    changeLevel(level.levelNumber + 1);
}
