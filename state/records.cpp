/*
 * Owns the single Level and the single Player, and gives the rules their shared operations on
 * them. The references level and player are bound once to static storage, so loading or resetting
 * overwrites the contents and never moves the records. Lookups by depth or monster slot turn
 * numbers counted from 1 into array indexes, and cell queries combine tiles, live monsters and the
 * player's position.
 */
#include "state/records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {
// 1.2 MB: kept off the stack and zeroed at start-up like the rest of static storage.
alignas(8) Level levelStorage;
Player playerStorage;
}  // namespace

Level& level = levelStorage;
Player& player = playerStorage;

bool isKnownTile(std::int32_t code) {
    // Accepts 1 to 9 and 11; 0 and 10 are no tiles.
    return (code >= TileCode::Wall && code <= TileCode::DoorOpenNS) || code == TileCode::Water;
}

// Does no range check: depth must be 1..25, or the index leaves the array. exitsOfDepthOrNull is
// the checked way in.
std::int32_t& levelExitsOf(int depth) { return level.levelExits[depth - 1]; }

namespace {
std::int32_t* exitsOfDepthOrNull(int depth) { return depth >= 1 && depth <= kDepths ? &levelExitsOf(depth) : nullptr; }
}  // namespace

int exitsOfCurrentDepth() {
    const std::int32_t* exits = exitsOfDepthOrNull(level.levelNumber);
    return exits != nullptr ? *exits : 0;
}

void countDepartureFromCurrentDepth() {
    if (std::int32_t* exits = exitsOfDepthOrNull(level.levelNumber)) *exits += 1;
}

// Fills the map with solid wall and empties its cells. Noise, monsters, stair positions and
// departure counts stay as they are.
void clearLevel() {
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            const int i = cellIndex(x, y);
            level.tiles[i] = TileCode::Wall;
            level.seen[i] = 0;
            level.explored[i] = 0;
            level.doors[i] = DoorCell{};
            level.traps[i] = TrapCell{};
            level.hiddenRoom[i] = 0;
            clearItem(level.floorItems[i]);
        }
    }
    level.dark = 0;
}

bool playerInWater() { return level.tiles[cellIndex(player.x, player.y)] == TileCode::Water; }

void resetRecords() {
    std::memset(static_cast<void*>(&levelStorage), 0, sizeof(Level));
    std::memset(static_cast<void*>(&playerStorage), 0, sizeof(Player));
}

void healUpTo(std::int32_t& hitPoints, int amount, std::int32_t maximum) {
    const std::int64_t healed = std::int64_t{hitPoints} + amount;
    // With 8 hit points, a heal of 5 and a maximum of 10, the sum 13 becomes 10.
    hitPoints = heldToInt32(std::min<std::int64_t>(healed, maximum));
}

void gainExperience(int amount) {
    addHeld(player.experience, amount);
    addHeld(player.totalExperience, amount);
}

void setPlayerName(std::string_view text) { storeName(player.name, text); }

std::string playerName() { return storedName(player.name); }

Monster& monsterSlot(int slot) { return level.monsters[slot - 1]; }

void clearAllMonsters() {
    for (int s = 1; s <= kMonsterSlots; ++s) clearMonster(monsterSlot(s));
}

int monsterAt(int x, int y) {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        const Monster& m = monsterSlot(s);
        if (isLive(m) && m.x == x && m.y == y) return s;
    }
    return 0;
}

int isMonsterAt(int x, int y) { return monsterAt(x, y) != 0 ? 1 : 0; }

bool monsterCanEnter(int x, int y) {
    // The tile lookup has no bounds check, so the caller must pass a cell inside the grid.
    if (x == player.x && y == player.y) return false;
    if (isMonsterAt(x, y)) return false;
    return !isBarrier(level.tiles[cellIndex(x, y)]);
}
