/*
 * Looks over the global level, player and monster records and describes the first broken rule, or
 * returns an empty string when all hold. brokenInvariant checks the outer ring, then the player,
 * then the live monsters, and stops at the first text it gets. Nothing is changed, so it can be
 * called between any two steps of a game.
 */
#include "tools/game_invariants.h"

#include <set>
#include <utility>

#include "state/grid.h"
#include "state/monster.h"
#include "state/records.h"

namespace {

std::string at(int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y); }

std::string outerRing() {
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y)
            if (!isInnerCell(x, y) && level.tiles[cellIndex(x, y)] != TileCode::Wall)
                return "the outer ring is open" + at(x, y);
    return {};
}

// The table has room for no more live monsters than this.
static_assert(kMonsterSlots == 15);

std::string monsters() {
    std::set<std::pair<int, int>> taken;
    for (int slot = 1; slot <= kMonsterSlots; ++slot) {
        const Monster& m = monsterSlot(slot);
        if (!isLive(m)) continue;
        const std::string which = "monster " + std::to_string(slot) + " (type " + std::to_string(m.typeId) + ")";
        // Must come before the tile lookup, which needs coordinates that lie on the map.
        if (!isInnerCell(m.x, m.y)) return which + " stands outside the ring" + at(m.x, m.y);
        const std::int32_t tile = level.tiles[cellIndex(m.x, m.y)];
        if (isBarrier(tile)) return which + " stands in tile " + std::to_string(tile) + at(m.x, m.y);
        if (m.x == player.x && m.y == player.y) return which + " stands on the player" + at(m.x, m.y);
        // insert reports false in second when an earlier slot already took the cell, so the higher
        // slot is the one named.
        if (!taken.insert({m.x, m.y}).second) return which + " shares its cell" + at(m.x, m.y);
    }
    return {};
}

}  // namespace

std::string brokenInvariant() {
    if (std::string broken = outerRing(); !broken.empty()) return broken;
    // The position is checked before it is used as an index into the tiles.
    if (!isInnerCell(player.x, player.y)) return "the player stands outside the ring" + at(player.x, player.y);
    if (const std::int32_t tile = level.tiles[cellIndex(player.x, player.y)]; isBarrier(tile))
        return "the player stands in tile " + std::to_string(tile) + at(player.x, player.y);
    return monsters();
}
