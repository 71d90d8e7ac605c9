#include "actions/doors_traps.h"

#include <array>
#include <cstdint>
#include <string>

#include "catalog/monster_catalog.h"
#include "character/attributes.h"
#include "character/game_end.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "display/sight.h"
#include "items/underfoot.h"
#include "monsters/noise.h"
#include "monsters/turns.h"
#include "platform/screen.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"
#include "state/table.h"

namespace {

constexpr int kPickNoise = 4, kBashNoise = 8;
constexpr int kWallFoundNoise = 8, kTrapFoundNoise = 4;

int dodgeScore() { return roundedSkillScore(player.dodge, std::int64_t{player.dodgeMod} + player.agilityMod); }

int searchScore() { return roundedSkillScore(player.search, std::int64_t{player.searchMod} + player.intelligenceMod); }

int picklockScore() {
    return roundedSkillScore(player.picklock, std::int64_t{player.picklockMod} + player.dexterityMod);
}

int forceScore() { return roundedSkillScore(player.strength, player.strengthMod); }

int disarmScore() { return roundedSkillScore(player.disarmTrap, player.disarmTrapMod); }

int scanScore() { return truncatedSkillScore(player.scan, std::int64_t{player.scanMod} + player.intelligenceMod); }

TrapCell& trapAt(int x, int y) { return level.traps[cellIndex(x, y)]; }

// Armor takes a tenth of its class off a trap's damage.
int armorCut() {
    const Item& armor = player.armor;
    return armor.category > 0 ? armor.props[word::armor::armorClass] / 10 : 0;
}

// ---- searching ----

void searchForSecretWall(int x, int y, int score) {
    std::int32_t difficulty = 0;  // a new one for every attempt
    if (skillCheck(score, difficulty) == 0) return;
    level.tiles[cellIndex(x, y)] = TileCode::Floor;
    makeNoise(player.x, player.y, noiseStrength(kWallFoundNoise));
    postMessage("You found a secret wall.");
    playSound(Effect::Found);
}

// A trap already found can be found again, noise and all.
void searchForTrap(TrapCell& trap, int score) {
    if (skillCheck(score, trap.difficulty) == 0) return;
    trap.found = 1;
    const int strength = noiseStrength(kTrapFoundNoise);
    postMessage("You found a trap.");
    playSound(Effect::Found);
    makeNoise(player.x, player.y, strength);
}

// ---- doors ----

struct DoorDirection {
    std::string_view key;
    int direction;
};

// Doors are only dealt with straight ahead.
constexpr std::array<DoorDirection, 4> kDoorDirections{{
    {key::Up, Direction::North},
    {key::Down, Direction::South},
    {key::Right, Direction::East},
    {key::Left, Direction::West},
}};

// Only an arrow key answers; nothing cancels the question. Asked again, it
// stays one line in the message box.
int askDoorDirection() {
    for (;;) {
        postMessage("Which direction? (Arrow keys)");
        const DoorDirection* d = rowWhere(kDoorDirections, &DoorDirection::key, readKey());
        if (d != nullptr) return d->direction;
    }
}

void openDoorAt(int x, int y) {
    std::int32_t& tile = level.tiles[cellIndex(x, y)];
    tile = openedDoor(tile);
}

void pickLock(int x, int y) {
    std::int32_t difficulty = difficultyRoll(0);
    if (skillCheck(picklockScore(), difficulty) == 1) {
        openDoorAt(x, y);
        gainExperience(difficulty);
        postMessage("You picked the lock.");
        playSound(Effect::DoorOpen);
    } else {
        postMessage("You failed to pick the lock.");
    }
    makeNoise(player.x, player.y, noiseStrength(kPickNoise));
}

// An unlocked door has no lock strength and bursts at the first blow; a locked
// one is worn down by every blow that fails.
void bashDoor(int x, int y) {
    DoorCell& door = level.doors[cellIndex(x, y)];
    const std::int32_t rest = heldToInt32(std::int64_t{door.lockStrength} - forceScore());
    if (rest <= 0) {
        openDoorAt(x, y);
        addHeld(player.experience, difficultyRoll(0));
        addHeld(player.totalExperience, difficultyRoll(0));
        postMessage("You bash the door open.");
        playSound(Effect::DoorBash);
    } else {
        addHeld(player.hitPoints, -1);
        door.lockStrength = rest;
        postMessage("The door remains stubborn.");
        playSound(Effect::DoorBash);
        // Like every other loss of hit points: nobody walks on at 0.
        noteHarm("a stubborn door");
        playerDies();
    }
    makeNoise(player.x, player.y, noiseStrength(kBashNoise));
}

// ---- disarming ----

TrapCell* firstArmedNeighbour() {
    for (int direction = Direction::North; direction <= Direction::SouthEast; ++direction) {
        const Position p = stepInDirection(direction, {player.x, player.y});
        if (trapAt(p.x, p.y).armed == 1) return &trapAt(p.x, p.y);
    }
    return nullptr;
}

}  // namespace

// The trap stays armed: every step onto it springs it again.
void triggerTrap() {
    TrapCell& trap = trapAt(player.x, player.y);
    if (trap.armed == 0) return;
    playSound(Effect::Trap);
    const std::int32_t damage = heldToInt32(std::int64_t{trap.damage} - armorCut());
    if (skillCheck(dodgeScore(), trap.difficulty) == 1) {
        postMessage("You dodged a trap!");
        trap.found = 1;
        gainExperience(trap.difficulty);
    } else if (damage < 1) {
        postMessage("You triggered a trap but your armor saved you!");
        trap.found = 1;
    } else {
        addHeld(player.hitPoints, -std::int64_t{damage});
        trap.found = 1;
        postMessage("You triggered a trap for " + numberText(damage) + " damage!");
        noteHarm("a trap");
        playerDies();
    }
}

// Only what the player has seen, within one step, the own cell included.
void searchAround() {
    const int score = searchScore();
    const Position here{player.x, player.y};
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            const int i = cellIndex(x, y);
            if (chebyshevDistance(here, {x, y}) > 1 || level.seen[i] != 1) continue;
            if (level.tiles[i] == TileCode::SecretWall) {
                searchForSecretWall(x, y, score);
            } else if (level.traps[i].armed == 1) {
                searchForTrap(level.traps[i], score);
            }
        }
    }
}

// "o" picks the lock, any other key bashes; either way the monsters act.
void doorCommand(std::string_view keyText) {
    const auto [x, y] = stepInDirection(askDoorDirection(), {player.x, player.y});
    if (!isClosedDoor(level.tiles[cellIndex(x, y)])) {
        postMessage("There is no door in that location.");
    } else if (keyText == "o") {
        pickLock(x, y);
    } else {
        bashDoor(x, y);
    }
    runMonsterTurns();
}

// Found or not, the first armed trap around the player, north first.
void disarmNearbyTrap() {
    TrapCell* trap = firstArmedNeighbour();
    if (trap == nullptr) {
        postMessage("No traps found.");
        return;
    }
    std::int32_t difficulty = trap->difficulty;
    if (skillCheck(disarmScore(), difficulty) == 0) {
        postMessage("Failed to disarm trap.");
        return;
    }
    postMessage("Disarmed trap.");
    gainExperience(trap->difficulty);
    *trap = TrapCell{};
    refreshView();
}

// Out of sight, a monster's weak points are forgotten. The messages show at
// once; the map is not redrawn.
void scanMonsters() {
    const int score = scanScore();
    for (int slot = 1; slot <= kMonsterSlots; ++slot) {
        Monster& m = monsterSlot(slot);
        if (!isLive(m)) continue;
        if (inSight(m.x, m.y) == 0) {
            m.scanned = 0;
        } else if (skillCheck(score, m.scanDifficulty) == 1) {
            m.scanned = 1;
            postMessage("Successfully scanned " + monsterName(m) + ".");
        } else {
            postMessage("Failed to scan " + monsterName(m) + ".");
        }
    }
}
