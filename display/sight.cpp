#include "display/sight.h"

#include <algorithm>

#include "state/records.h"
#include "state/rolls.h"

int blocksSight(int x, int y) { return isBarrier(level.tiles[cellIndex(x, y)]) ? 1 : 0; }

int lineOfSight(int x1, int y1, int x2, int y2) {
    // The start cell is tested and the end cell never is: a wall itself is visible.
    return walkLine(x1, y1, x2, y2, [](int x, int y) { return blocksSight(x, y) == 0; }) ? 1 : 0;
}

// Vision and its modifier are held at the int32 ends by the rules, so the sum is taken wide.
int visionRadius() {
    std::int64_t r = wide(player.vision) + player.visionMod;
    if (player.lightSlot.category == ItemCategory::Light) r += player.lightSlot.props[word::light::lightRadius];
    return heldToInt32(r);
}

int inSight(int x, int y) {
    if (chebyshevDistance({player.x, player.y}, {x, y}) > visionRadius()) return 0;
    return lineOfSight(player.x, player.y, x, y);
}

void updateVisibility() {
    if (level.dark) {
        for (int x = 0; x < kMapSize; ++x)
            for (int y = 0; y < kMapSize; ++y) level.seen[cellIndex(x, y)] = 0;
    }
    // A radius beyond the map covers the map, a negative one nothing.
    const int r = std::clamp(visionRadius(), -1, kMapSize);
    const int px = player.x, py = player.y;
    for (int x = std::max(0, px - r); x <= std::min(kMapSize - 1, px + r); ++x) {
        for (int y = std::max(0, py - r); y <= std::min(kMapSize - 1, py + r); ++y) {
            const int i = cellIndex(x, y);
            if (level.seen[i] == 0 && inSight(x, y)) {
                level.seen[i] = 1;
                level.explored[i] = 1;
            }
        }
    }
}
