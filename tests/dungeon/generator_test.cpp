#include "dungeon/generator.h"

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dungeon/level_change.h"
#include "test_support.h"

namespace {

class LevelGenerator : public GameTest {};

int tile(int x, int y) { return level.tiles[cellIndex(x, y)]; }

bool isDoor(int t) { return t >= TileCode::DoorClosedNS && t <= TileCode::DoorOpenNS; }

template <typename T>
bool isZero(const T& element) {
    static const T zero{};
    return std::memcmp(&element, &zero, sizeof(T)) == 0;
}

// The elements with x = 80 or y = 80 belong to no map cell and must stay 0.
bool index80CellsAreZero() {
    for (int a = 0; a < kGridSide; ++a) {
        for (const int i : {cellIndex(80, a), cellIndex(a, 80)}) {
            if (level.tiles[i] != 0 || level.seen[i] != 0 || level.explored[i] != 0 || level.hiddenRoom[i] != 0 ||
                level.noise[i] != 0.0 || !isZero(level.traps[i]) || !isZero(level.doors[i]) ||
                !isZero(level.floorItems[i]))
                return false;
        }
    }
    return true;
}

bool nextToFloor(int x, int y) {
    return tile(x - 1, y) == TileCode::Floor || tile(x + 1, y) == TileCode::Floor ||
           tile(x, y - 1) == TileCode::Floor || tile(x, y + 1) == TileCode::Floor;
}

int questCategoryOf(int depth) {
    constexpr std::array<std::pair<int, int>, 6> kQuest{{{1, ItemCategory::RedOrb},
                                                         {5, ItemCategory::BlueOrb},
                                                         {10, ItemCategory::GreenOrb},
                                                         {15, ItemCategory::YellowOrb},
                                                         {20, ItemCategory::WhiteOrb},
                                                         {25, ItemCategory::Crown}}};
    for (const auto& [d, category] : kQuest)
        if (d == depth) return category;
    return 0;
}

// Only a passage of a hidden room may have dug over a staircase.
void expectStaircaseAt(int x, int y, int code) {
    const int t = tile(x, y);
    EXPECT_TRUE(t == code || (t == TileCode::Floor && level.hiddenRoom[cellIndex(x, y)] == 1))
        << "staircase " << code << " at " << x << "," << y << " holds " << t;
}

struct Segment {
    Position from, to;  // inclusive, along one axis
};

void addCells(std::set<std::pair<int, int>>& cells, const Segment& seg) {
    for (int x = seg.from.x; x <= seg.to.x; ++x)
        for (int y = seg.from.y; y <= seg.to.y; ++y) cells.insert({x, y});
}

struct LevelCase {
    int depth;
    bool questItemsFound;
};

TEST_F(LevelGenerator, EveryBuiltLevelKeepsTheMapRules) {
    const std::array<LevelCase, 12> cases{{{1, false},
                                           {1, true},
                                           {2, false},
                                           {5, false},
                                           {9, false},
                                           {10, true},
                                           {13, false},
                                           {15, false},
                                           {20, false},
                                           {24, true},
                                           {25, false},
                                           {25, true}}};
    constexpr int kExits = 3;
    for (const std::uint32_t seed : {99999u, 7777777u, 123456u}) {  // rooms, cave, rooms between the ends
        for (const LevelCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " depth " << c.depth
                                              << (c.questItemsFound ? " with quest items" : ""));
            resetProgramState();
            for (std::int32_t* flag : {&player.foundCrown, &player.foundRedOrb, &player.foundBlueOrb,
                                       &player.foundGreenOrb, &player.foundYellowOrb, &player.foundWhiteOrb})
                *flag = c.questItemsFound ? 1 : 0;
            level.levelNumber = c.depth;
            levelExitsOf(c.depth) = kExits;
            seedRandom(seed);
            enterLevel();

            EXPECT_TRUE(index80CellsAreZero());
            if (c.depth == 1) {
                EXPECT_EQ(level.layoutKind, kLayoutRooms);
            }
            if (c.depth == 25) {
                EXPECT_EQ(level.layoutKind, kLayoutCave);
                EXPECT_EQ(level.dark, 1);
            }

            EXPECT_EQ(player.x, level.stairsUpX);
            EXPECT_EQ(player.y, level.stairsUpY);
            expectStaircaseAt(level.stairsUpX, level.stairsUpY, TileCode::StairsUp);
            if (c.depth < 25) expectStaircaseAt(level.stairsDownX, level.stairsDownY, TileCode::StairsDown);

            const int trapLimit = roundHalfEven(c.depth / 10.0 + 1.0);
            const int crownBonus = player.foundCrown == 1 && c.depth < 25 ? 25 : 0;
            const int questCategory = c.questItemsFound ? 0 : questCategoryOf(c.depth);
            int traps = 0, questItems = 0, secretWalls = 0;
            for (int x = 0; x < kMapSize; ++x) {
                for (int y = 0; y < kMapSize; ++y) {
                    const int i = cellIndex(x, y);
                    const int t = tile(x, y);
                    const std::string at = std::to_string(x) + "," + std::to_string(y);
                    ASSERT_TRUE(isKnownTile(t)) << at;
                    if (x == 0 || y == 0 || x == 79 || y == 79) {
                        ASSERT_EQ(t, TileCode::Wall) << at;
                    }
                    if (level.layoutKind == kLayoutRooms) {
                        EXPECT_NE(t, TileCode::Water) << at;
                    }
                    if (level.layoutKind == kLayoutCave) {
                        EXPECT_FALSE(isDoor(t)) << at;
                    }
                    if (t == TileCode::StairsUp) {
                        EXPECT_TRUE(x == level.stairsUpX && y == level.stairsUpY) << at;
                    }
                    if (t == TileCode::StairsDown) {
                        EXPECT_LT(c.depth, 25) << at;
                        EXPECT_TRUE(x == level.stairsDownX && y == level.stairsDownY) << at;
                    }
                    if (level.hiddenRoom[i] == 1) {
                        EXPECT_TRUE(t == TileCode::Floor || t == TileCode::SecretWall) << at;
                    }
                    if (t == TileCode::SecretWall) {
                        ++secretWalls;
                        EXPECT_EQ(level.hiddenRoom[i], 1) << at;
                        EXPECT_TRUE(nextToFloor(x, y)) << at;
                    }

                    const DoorCell& door = level.doors[i];
                    if (door.locked == 1) {
                        EXPECT_TRUE(isDoor(t) || level.hiddenRoom[i] == 1) << at;
                        EXPECT_GE(door.lockStrength, c.depth + 1) << at;
                        EXPECT_LE(door.lockStrength, c.depth + 100) << at;
                    } else {
                        EXPECT_EQ(door.lockStrength, 0) << at;
                    }

                    const TrapCell& trap = level.traps[i];
                    if (trap.armed == 1) {
                        ++traps;
                        EXPECT_TRUE(t == TileCode::Floor || t == TileCode::Water) << at;
                        EXPECT_EQ(trap.found, 0) << at;
                        EXPECT_GE(trap.damage, 1) << at;
                        EXPECT_LE(trap.damage, trapLimit) << at;
                        EXPECT_GE(trap.difficulty, 1 + kExits + crownBonus) << at;
                        EXPECT_LE(trap.difficulty, 4 * c.depth + kExits + crownBonus) << at;
                    }

                    const int category = level.floorItems[i].category;
                    if (isQuestItem(category)) {
                        ++questItems;
                        EXPECT_EQ(category, questCategory) << at;
                        EXPECT_TRUE(t == TileCode::Floor || t == TileCode::Water) << at;
                    }
                }
            }
            EXPECT_GE(traps, 1);
            EXPECT_LE(traps, trapLimit);  // a trap drawn onto another replaces it
            EXPECT_EQ(questItems, questCategory != 0 ? 1 : 0);
            EXPECT_GE(secretWalls, 1);
        }
    }
}

TEST_F(LevelGenerator, TrapCountFollowsTheDepth) {
    const std::array<std::pair<int, int>, 8> counts{{{1, 1}, {4, 1}, {5, 2}, {14, 2}, {15, 2}, {16, 3}, {24, 3}, {25, 4}}};
    for (const auto& [depth, expected] : counts) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        openMap(1, 1, 78, 78);
        level.levelNumber = depth;
        placeTraps();
        int traps = 0;
        for (const TrapCell& trap : level.traps) traps += trap.armed;
        EXPECT_EQ(traps, expected);
    }
}

// Doors, staircases and secret walls all around: the draws must go on until
// they hit the one cell that may take the thing.
TEST_F(LevelGenerator, QuestItemAndTrapsLandOnlyWhereTheyMay) {
    struct Cell {
        Position at;
        std::int32_t tile, itemCategory;
    };
    struct PlaceCase {
        const char* name;
        void (*place)();
        bool (*placedIn)(int index);
        std::vector<Cell> open;
        Position expected;
    };
    const auto questItem = [](int i) { return level.floorItems[i].category == ItemCategory::RedOrb; };
    const auto trap = [](int i) { return level.traps[i].armed == 1; };
    const std::vector<PlaceCase> cases{
        {"the quest item wades into water", placeQuestItem, questItem, {{{25, 25}, TileCode::Water, 0}}, {25, 25}},
        {"a trap skips a cell with an item", placeTraps, trap,
         {{{15, 15}, TileCode::Floor, ItemCategory::Supply}, {{25, 25}, TileCode::Water, 0}}, {25, 25}},
        {"a trap never shares the quest item's cell", placeTraps, trap,
         {{{15, 15}, TileCode::Floor, ItemCategory::RedOrb}, {{20, 20}, TileCode::Floor, 0}}, {20, 20}},
    };
    constexpr std::array<std::int32_t, 5> kClosed{TileCode::DoorClosedNS, TileCode::DoorOpenEW, TileCode::StairsUp,
                                                  TileCode::StairsDown, TileCode::SecretWall};
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearLevel();
        level.levelNumber = 1;
        for (int x = 10; x <= 30; ++x)
            for (int y = 10; y <= 30; ++y) level.tiles[cellIndex(x, y)] = kClosed[static_cast<std::size_t>(x + y) % 5];
        for (const Cell& cell : c.open) {
            level.tiles[cellIndex(cell.at.x, cell.at.y)] = cell.tile;
            level.floorItems[cellIndex(cell.at.x, cell.at.y)].category = cell.itemCategory;
        }
        c.place();
        std::vector<int> placed;
        for (int i = 0; i < kGridCells; ++i)
            if (c.placedIn(i)) placed.push_back(i);
        EXPECT_EQ(placed, std::vector<int>{cellIndex(c.expected.x, c.expected.y)});
    }
}

TEST_F(LevelGenerator, SameSeedBuildsTheSameLevel) {
    auto build = [] {
        resetProgramState();
        level.levelNumber = 7;
        seedRandom(2024);
        enterLevel();
        auto copy = std::make_unique<Level>();
        std::memcpy(static_cast<void*>(copy.get()), &level, sizeof(Level));
        return copy;
    };
    const auto first = build();
    const Player firstPlayer = player;
    const auto second = build();
    EXPECT_EQ(std::memcmp(first.get(), second.get(), sizeof(Level)), 0);
    EXPECT_EQ(std::memcmp(&firstPlayer, &player, sizeof(Player)), 0);
}

// The blob only visits the square around its centre; the result must match
// the test of every inner cell.
TEST_F(LevelGenerator, BlobMatchesAFullScanOfTheMap) {
    struct BlobCase {
        int radius, cx, cy;
    };
    const std::array<BlobCase, 5> blobs{{{4, 1, 1}, {4, 77, 77}, {3, 40, 40}, {2, 1, 77}, {4, 77, 2}}};
    for (const std::uint32_t seed : {3u, 1000u, 99999u}) {  // only 3 floods the blob
        for (const BlobCase& b : blobs) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " blob " << b.radius << " at " << b.cx << ","
                                              << b.cy);
            clearLevel();
            seedRandom(seed);
            carveBlob(b.radius, b.cx, b.cy);
            std::vector<std::int32_t> carved(std::begin(level.tiles), std::end(level.tiles));

            clearLevel();
            seedRandom(seed);
            const std::int32_t code = percentChance(10) == 1 ? TileCode::Water : TileCode::Floor;
            for (int i = 1; i <= 78; ++i)
                for (int j = 1; j <= 78; ++j)
                    if (approxDistance({b.cx, b.cy}, {i, j}) <= b.radius) level.tiles[cellIndex(i, j)] = code;
            EXPECT_EQ(carved, std::vector<std::int32_t>(std::begin(level.tiles), std::end(level.tiles)));
            EXPECT_EQ(carved[cellIndex(b.cx, b.cy)], code);
        }
    }
}

TEST_F(LevelGenerator, CorridorRunsAnLTowardsTheAnchor) {
    struct CorridorCase {
        const char* name;
        int x, y, s;
        Position anchor;
        Position olderCorridor;  // (0, 0) for none
        std::vector<Segment> water;
    };
    const std::vector<CorridorCase> cases{
        {"north side wins its tie with the west side", 30, 40, 4, {10, 10}, {0, 0},
         {{{32, 10}, {32, 39}}, {{10, 10}, {31, 10}}}},
        {"the middle of an odd side rounds to even", 31, 40, 3, {10, 10}, {0, 0},
         {{{32, 10}, {32, 39}}, {{10, 10}, {31, 10}}}},
        {"east before south", 10, 10, 2, {40, 50}, {0, 0}, {{{12, 12}, {40, 12}}, {{40, 13}, {40, 50}}}},
        {"stops where it meets an older corridor", 30, 40, 4, {10, 10}, {32, 20}, {{{32, 20}, {32, 39}}}},
    };
    for (const CorridorCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearLevel();
        if (c.olderCorridor.x != 0) level.tiles[cellIndex(c.olderCorridor.x, c.olderCorridor.y)] = TileCode::Water;
        digCorridor(c.x, c.y, c.s, c.anchor);
        std::set<std::pair<int, int>> expected;
        for (const Segment& seg : c.water) addCells(expected, seg);
        std::set<std::pair<int, int>> dug;
        for (int x = 0; x < kMapSize; ++x)
            for (int y = 0; y < kMapSize; ++y)
                if (tile(x, y) == TileCode::Water) dug.insert({x, y});
        EXPECT_EQ(dug, expected);
    }
}

// A passage that runs out of rock leaves a dead end and starts over from the
// room in the next direction; when a direction comes round again its old dead
// end is open ground, so its start cell becomes the secret wall.
TEST_F(LevelGenerator, HiddenPassageRestartsUntilItMeetsOpenGround) {
    struct PassageCase {
        const char* name;
        int rx, ry, s, direction;
        std::vector<std::pair<Position, std::int32_t>> before;  // on solid rock
        std::vector<Segment> floor;                              // room, passages and what was Floor
        Position secretWall;
    };
    const std::vector<PassageCase> cases{
        {"north and west have no room, so east, south, then east again", 2, 2, 4, Direction::North, {},
         {{{2, 2}, {6, 6}}, {{8, 4}, {76, 4}}, {{4, 7}, {4, 76}}}, {7, 4}},
        {"south first, then east, then south again", 2, 2, 4, Direction::South, {},
         {{{2, 2}, {6, 6}}, {{7, 4}, {76, 4}}, {{4, 8}, {4, 76}}}, {4, 7}},
        {"digs through water and doors up to the first Floor", 2, 2, 4, Direction::East,
         {{{12, 4}, TileCode::Water}, {{15, 4}, TileCode::DoorClosedEW}, {{20, 4}, TileCode::Floor}},
         {{{2, 2}, {6, 6}}, {{7, 4}, {18, 4}}, {{20, 4}, {20, 4}}}, {19, 4}},
        {"the limit comes before open ground, and west runs out next to the ring", 10, 4, 2, Direction::North,
         {{{11, 2}, TileCode::Floor}},
         {{{10, 4}, {12, 6}}, {{11, 2}, {11, 3}}, {{14, 5}, {76, 5}}, {{11, 7}, {11, 76}}, {{3, 5}, {9, 5}}},
         {13, 5}},
    };
    for (const PassageCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearLevel();
        for (const auto& [cell, code] : c.before) level.tiles[cellIndex(cell.x, cell.y)] = code;
        for (int x = c.rx; x <= c.rx + c.s; ++x)
            for (int y = c.ry; y <= c.ry + c.s; ++y) level.tiles[cellIndex(x, y)] = TileCode::Floor;
        digHiddenPassage(c.rx, c.ry, c.s, c.direction);

        std::set<std::pair<int, int>> expectedFloor, floor, secretWalls;
        for (const Segment& seg : c.floor) addCells(expectedFloor, seg);
        for (int x = 0; x < kMapSize; ++x) {
            for (int y = 0; y < kMapSize; ++y) {
                if (tile(x, y) == TileCode::Floor) floor.insert({x, y});
                if (tile(x, y) == TileCode::SecretWall) secretWalls.insert({x, y});
            }
        }
        EXPECT_EQ(floor, expectedFloor);
        EXPECT_EQ(secretWalls, (std::set<std::pair<int, int>>{{c.secretWall.x, c.secretWall.y}}));
        EXPECT_EQ(level.hiddenRoom[cellIndex(c.secretWall.x, c.secretWall.y)], 1);
    }
}

// In solid rock the first passage finds no open ground and has to start over.
TEST_F(LevelGenerator, HiddenRoomsInSolidRockEndInSecretWalls) {
    for (const std::uint32_t seed : {5u, 6u, 7u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        clearLevel();
        level.levelNumber = 1;
        seedRandom(seed);
        carveHiddenRooms();
        EXPECT_EQ(tile(2, 2), TileCode::Floor);
        int secretWalls = 0;
        for (int x = 0; x < kMapSize; ++x) {
            for (int y = 0; y < kMapSize; ++y) {
                const int t = tile(x, y);
                if (x == 0 || y == 0 || x == 79 || y == 79) {
                    ASSERT_EQ(t, TileCode::Wall);
                }
                if (t == TileCode::Wall) continue;
                EXPECT_EQ(level.hiddenRoom[cellIndex(x, y)], 1);
                ASSERT_TRUE(t == TileCode::Floor || t == TileCode::SecretWall);
                if (t == TileCode::SecretWall) {
                    ++secretWalls;
                    EXPECT_TRUE(nextToFloor(x, y)) << x << "," << y;
                }
            }
        }
        EXPECT_GT(secretWalls, 10);
    }
}

}  // namespace
