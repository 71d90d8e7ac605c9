#include "dungeon/generator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "catalog/item_catalog.h"
#include "monsters/noise.h"
#include "monsters/spawning.h"
#include "state/item.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/table.h"

namespace {

constexpr int kWalkerSteps = 9000;
constexpr int kRoomAttempts = 5000;
// Carving stays inside 1..78 so that the outer ring of the map stays rock.
constexpr int kInnerFirst = 1;
constexpr int kInnerLast = kMapSize - 2;

std::int32_t& tileAt(int x, int y) { return level.tiles[cellIndex(x, y)]; }
std::int32_t& tileAt(Position c) { return tileAt(c.x, c.y); }

// Every cell of the square x1..x2 by y1..y2 is Wall; a cell off the map is not.
bool isSolidRock(int x1, int y1, int x2, int y2) {
    if (!onMap(x1, y1) || !onMap(x2, y2)) return false;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y)
            if (tileAt(x, y) != TileCode::Wall) return false;
    return true;
}

bool isFloorCell(int x, int y) { return tileAt(x, y) == TileCode::Floor; }

// Staircases stand on dry Floor, never in column or row 1.
std::optional<Position> drawStaircaseCell() { return drawCellWhere(2, kInnerLast, isFloorCell); }

// --- cave ---

// The walker's steps stop at 1 and 77 on both axes.
bool insideWalkerBounds(Position c) { return c.x >= 1 && c.x <= 77 && c.y >= 1 && c.y <= 77; }

// --- rooms ---

void fillSquare(int x1, int y1, int x2, int y2, std::int32_t tile) {
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) tileAt(x, y) = tile;
}

// The corridors are dug as Water so that a later corridor can tell it met one.
void dryCorridors() {
    for (int x = kInnerFirst; x <= kInnerLast; ++x)
        for (int y = kInnerFirst; y <= kInnerLast; ++y)
            if (tileAt(x, y) == TileCode::Water) tileAt(x, y) = TileCode::Floor;
}

// --- finishing pass ---

std::optional<Position> placeUpStaircase() {
    const std::optional<Position> cell = drawStaircaseCell();
    if (!cell) return cell;
    tileAt(*cell) = TileCode::StairsUp;
    player.x = cell->x;
    player.y = cell->y;
    level.stairsUpX = cell->x;
    level.stairsUpY = cell->y;
    return cell;
}

std::optional<Position> placeDownStaircase() {
    const std::optional<Position> cell = drawStaircaseCell();
    if (!cell) return cell;
    tileAt(*cell) = TileCode::StairsDown;
    level.stairsDownX = cell->x;
    level.stairsDownY = cell->y;
    return cell;
}

// A hidden passage digs through a staircase as through any other tile; put back
// once the level is done, it is seen again (and open where the passage had
// walled it in), and every draw of the build stays as it was.
void keepStaircase(std::optional<Position> cell, std::int32_t tile) {
    if (cell) tileAt(*cell) = tile;
}

// The monsters are placed before the hidden rooms, and a passage digs through
// water too: where it ended on a monster's cell, the secret wall would shut the
// monster in. That cell stays the passage's floor.
void freeWalledInMonsters() {
    for (int slot = 1; slot <= kMonsterSlots; ++slot) {
        const Monster& m = monsterSlot(slot);
        if (isLive(m) && tileAt(m.x, m.y) == TileCode::SecretWall) tileAt(m.x, m.y) = TileCode::Floor;
    }
}

void darkenLevel() {
    if (percentChance(4 * level.levelNumber) == 1) level.dark = 1;
}

struct Offset {
    int dx;
    int dy;
};

// A door closes the first cell of a one-cell corridor where it opens onto a room.
struct DoorRule {
    std::array<Offset, 2> walls;
    std::array<Offset, 3> openSide;  // all three Floor
    std::int32_t door;
};

constexpr std::array<DoorRule, 4> kDoorRules{{
    {{Offset{0, -1}, Offset{0, 1}}, {Offset{-1, -1}, Offset{-1, 0}, Offset{-1, 1}}, TileCode::DoorClosedEW},
    {{Offset{0, -1}, Offset{0, 1}}, {Offset{1, -1}, Offset{1, 0}, Offset{1, 1}}, TileCode::DoorClosedEW},
    {{Offset{-1, 0}, Offset{1, 0}}, {Offset{-1, -1}, Offset{0, -1}, Offset{1, -1}}, TileCode::DoorClosedNS},
    {{Offset{-1, 0}, Offset{1, 0}}, {Offset{-1, 1}, Offset{0, 1}, Offset{1, 1}}, TileCode::DoorClosedNS},
}};

bool doorRuleHolds(const DoorRule& rule, int x, int y) {
    for (const Offset w : rule.walls)
        if (tileAt(x + w.dx, y + w.dy) != TileCode::Wall) return false;
    for (const Offset o : rule.openSide)
        if (tileAt(x + o.dx, y + o.dy) != TileCode::Floor) return false;
    return true;
}

void maybeLockDoor(int x, int y) {
    if (percentChance(4 * level.levelNumber) == 0) return;
    DoorCell& door = level.doors[cellIndex(x, y)];
    door.locked = 1;
    door.lockStrength = randomRange(1, 100) + level.levelNumber;
}

// --- hidden rooms ---

int nextDirection(int direction) { return direction % 4 + 1; }  // 4 is followed by 1

// Whether a passage at c may go on in its direction: the cell beyond must
// still lie inside 2..77. The same test allows a start and stops a dig.
bool hasRoomBeyond(int direction, Position c) {
    switch (direction) {
        case Direction::North: return c.y - 1 > 1;
        case Direction::South: return c.y + 1 < 78;
        case Direction::West: return c.x - 1 > 1;
        default: return c.x + 1 < 78;
    }
}

// Just outside the middle of the room's side that faces the direction.
Position passageStart(int direction, int rx, int ry, int s) {
    const int midX = roundHalfEven(rx + s / 2.0);
    const int midY = roundHalfEven(ry + s / 2.0);
    switch (direction) {
        case Direction::North: return {midX, ry - 1};
        case Direction::South: return {midX, ry + s + 1};
        case Direction::West: return {rx - 1, midY};
        default: return {rx + s + 1, midY};
    }
}

void digHidden(Position c) {
    tileAt(c) = TileCode::Floor;
    level.hiddenRoom[cellIndex(c.x, c.y)] = 1;
}

}  // namespace

void generateCaveLevel() {
    Position walker{};
    walker.x = randomRange(2, 77);
    walker.y = randomRange(2, 77);
    int heading = randomRange(1, 4);
    for (int step = 0; step < kWalkerSteps; ++step) {
        if (percentChance(5) == 1) {
            const int radius = randomRange(2, 4);
            carveBlob(radius, walker.x, walker.y);
        } else {
            tileAt(walker) = TileCode::Floor;
        }
        const Position next = stepInDirection(heading, walker);
        if (insideWalkerBounds(next)) {
            walker = next;
        } else {
            heading = randomRange(1, 4);
        }
        if (isOpenGround(tileAt(walker))) heading = randomRange(1, 4);
        if (percentChance(10) == 1) heading = randomRange(1, 4);
    }
    finishLevel(kLayoutCave);
}

void carveBlob(int radius, int cx, int cy) {
    const std::int32_t tile = percentChance(10) == 1 ? TileCode::Water : TileCode::Floor;
    // approxDistance is never below the larger axis distance, so no cell
    // outside the square around the centre can be close enough.
    const int x1 = std::max(kInnerFirst, cx - radius), x2 = std::min(kInnerLast, cx + radius);
    const int y1 = std::max(kInnerFirst, cy - radius), y2 = std::min(kInnerLast, cy + radius);
    for (int i = x1; i <= x2; ++i)
        for (int j = y1; j <= y2; ++j)
            if (approxDistance({cx, cy}, {i, j}) <= radius) tileAt(i, j) = tile;
}

void generateRoomLevel() {
    Position anchor{-1, -1};
    for (int attempt = 0; attempt < kRoomAttempts; ++attempt) {
        const int x = randomRange(9, 70);
        const int y = randomRange(9, 70);
        const int s = randomRange(2, 8);
        if (!isSolidRock(x - 1, y - 1, x + s + 1, y + s + 1)) continue;
        fillSquare(x, y, x + s, y + s, TileCode::Floor);
        if (anchor.x > -1 && anchor.y > -1) digCorridor(x, y, s, anchor);
        anchor = {x, y};
    }
    dryCorridors();
    finishLevel(kLayoutRooms);
}

void digCorridor(int x, int y, int s, Position anchor) {
    const int midX = roundHalfEven(x + s / 2.0);
    const int midY = roundHalfEven(y + s / 2.0);
    const std::array<Position, 4> sides{{{midX, y}, {midX, y + s}, {x, midY}, {x + s, midY}}};
    Position c = sides[0];
    for (const Position side : sides)
        if (manhattanDistance(anchor, side) < manhattanDistance(anchor, c)) c = side;
    // Every step lies between c and the anchor, so both inside keeps the dig inside.
    if (!isInnerCell(c.x, c.y) || !isInnerCell(anchor.x, anchor.y)) return;
    for (;;) {
        const int d = manhattanDistance(anchor, c);
        std::optional<Position> closer;
        for (int direction = Direction::North; direction <= Direction::West && !closer; ++direction) {
            const Position n = stepInDirection(direction, c);
            if (manhattanDistance(anchor, n) <= d) closer = n;
        }
        if (!closer) return;  // already at the anchor
        if (tileAt(*closer) == TileCode::Water) return;
        tileAt(*closer) = TileCode::Water;
        c = *closer;
        if (d <= 1) return;
    }
}

void finishLevel(int layout) {
    const std::optional<Position> up = placeUpStaircase();
    makeNoise(player.x, player.y, noiseStrength(0));
    std::optional<Position> down;
    if (level.levelNumber < kDepths) down = placeDownStaircase();
    darkenLevel();
    if (layout == kLayoutRooms) placeDoors();
    populateLevel();
    placeQuestItem();
    scatterItems();
    placeTraps();
    carveHiddenRooms();
    keepStaircase(up, TileCode::StairsUp);
    keepStaircase(down, TileCode::StairsDown);
    freeWalledInMonsters();
}

void placeDoors() {
    for (int x = kInnerFirst; x <= kInnerLast; ++x) {
        for (int y = kInnerFirst; y <= kInnerLast; ++y) {
            if (tileAt(x, y) != TileCode::Floor) continue;
            const auto rule = std::find_if(kDoorRules.begin(), kDoorRules.end(),
                                           [&](const DoorRule& r) { return doorRuleHolds(r, x, y); });
            if (rule == kDoorRules.end()) continue;
            tileAt(x, y) = rule->door;
            maybeLockDoor(x, y);
        }
    }
}

void placeQuestItem() {
    const auto* place = rowWhere(catalog::kQuestItems, &catalog::QuestItemRow::depth, level.levelNumber);
    if (place == nullptr || player.*(place->found) == 1) return;
    const std::optional<Position> cell =
        drawCellWhere(1, kMapSize - 1, [](int x, int y) { return isOpenGround(tileAt(x, y)); });
    if (!cell) return;
    level.floorItems[cellIndex(cell->x, cell->y)].category = place->category;
}

void placeTraps() {
    const int count = roundHalfEven(level.levelNumber / 10.0 + 1.0);
    for (int t = 0; t < count; ++t) {
        const std::optional<Position> cell = drawCellWhere(1, kMapSize - 1, [](int x, int y) {
            return isOpenGround(tileAt(x, y)) && level.floorItems[cellIndex(x, y)].category == ItemCategory::Empty;
        });
        if (!cell) return;
        TrapCell& trap = level.traps[cellIndex(cell->x, cell->y)];
        trap.armed = 1;
        trap.found = 0;
        trap.difficulty = difficultyRoll(0);
        trap.damage = roundHalfEven(randomRange(1, level.levelNumber) / 10.0 + 1.0);
        trap.kind = randomRange(0, 1);
    }
}

void carveHiddenRooms() {
    for (int rx = 2; rx <= 77; ++rx) {
        for (int ry = 2; ry <= 77; ++ry) {
            const int s = randomRange(2, 8);
            if (!isSolidRock(rx - 1, ry - 1, rx + s + 1, ry + s + 1)) continue;
            for (int x = rx; x <= rx + s; ++x)
                for (int y = ry; y <= ry + s; ++y) digHidden({x, y});
            if (percentChance(2 * level.levelNumber) == 1) {
                const int itemX = randomRange(rx + 1, rx + s);
                const int itemY = randomRange(ry + 1, ry + s);
                placeRandomItem(itemX, itemY);
            }
            digHiddenPassage(rx, ry, s, randomRange(1, 4));
        }
    }
}

// Digs through anything but Floor; when the rock runs out before open ground
// is reached, the dead end stays and the next direction starts from the room.
void digHiddenPassage(int rx, int ry, int s, int direction) {
    // Beyond these a passage could leave the map or find no side to start from.
    if (rx < 1 || ry < 1 || s < 0 || s > 8 || rx + s > kInnerLast || ry + s > kInnerLast) return;
    if (direction < Direction::North || direction > Direction::West) direction = Direction::North;
    for (;;) {
        while (!hasRoomBeyond(direction, passageStart(direction, rx, ry, s))) direction = nextDirection(direction);
        Position cell = passageStart(direction, rx, ry, s);
        for (;;) {
            digHidden(cell);
            const Position next = stepInDirection(direction, cell);
            if (!hasRoomBeyond(direction, next)) {
                direction = nextDirection(direction);
                break;
            }
            if (tileAt(next) == TileCode::Floor) {
                tileAt(cell) = TileCode::SecretWall;
                return;
            }
            cell = next;
        }
    }
}
