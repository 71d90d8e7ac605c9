/*
 * Tests the level generator from whole levels down to its single digging and placing steps. They
 * work on the global level and player and on one random stream, so a test first resets or clears
 * the state, sets the depth, seeds where the draws matter, and only then builds. Some tests check
 * rules on the finished map. Others make the expected draws themselves, seed again, run the real
 * step and compare the results; the draw-order tests also compare the next randomK(), which shows
 * a draw too many or too few.
 */
#include "dungeon/generator.h"

#include <algorithm>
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

// Relies on the numeric order of the tile codes: the door codes must lie between DoorClosedNS and
// DoorOpenNS with no other tile among them.
bool isDoor(int t) { return t >= TileCode::DoorClosedNS && t <= TileCode::DoorOpenNS; }

// Compares raw bytes, so a field added to T is covered without a change here. Padding bytes count
// too; the static object has them zeroed before it is initialised.
template <typename T>
bool isZero(const T& element) {
    static const T zero{};
    return std::memcmp(&element, &zero, sizeof(T)) == 0;
}

// The elements with x = 80 or y = 80 belong to no map cell and must stay 0.
bool index80CellsAreZero() {
    for (int a = 0; a < kGridSide; ++a) {
        // One step checks a cell of the column x = 80 and a cell of the row y = 80, so a single
        // loop covers both strips.
        for (const int i : {cellIndex(80, a), cellIndex(a, 80)}) {
            if (level.tiles[i] != 0 || level.seen[i] != 0 || level.explored[i] != 0 || level.hiddenRoom[i] != 0 ||
                level.noise[i] != 0.0 || !isZero(level.traps[i]) || !isZero(level.doors[i]) ||
                !isZero(level.floorItems[i]))
                return false;
        }
    }
    return true;
}

// Looks at the four straight neighbours, not the diagonals. The cell must not lie on the edge of
// the map, since x - 1 or y - 1 would leave it; callers first assert that the outer ring is Wall,
// so a secret wall they pass in is an inner cell.
bool nextToFloor(int x, int y) {
    return tile(x - 1, y) == TileCode::Floor || tile(x + 1, y) == TileCode::Floor ||
           tile(x, y - 1) == TileCode::Floor || tile(x, y + 1) == TileCode::Floor;
}

// The quest item a depth should hold while its flag is not yet set on the player; 0 stands for a
// depth that has none, such as 2 or 24.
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

void expectStaircaseAt(int x, int y, int code) { EXPECT_EQ(tile(x, y), code) << "staircase at " << x << "," << y; }

struct Segment {
    Position from, to;  // inclusive, along one axis
};

// Both ends are included, and from must not exceed to on either axis, or nothing is added. Ends
// that differ on both axes fill a rectangle, which the passage cases use for rooms: (2, 2) to (6,
// 6) adds 25 cells. The set absorbs cells that two segments share.
void addCells(std::set<std::pair<int, int>>& cells, const Segment& seg) {
    for (int x = seg.from.x; x <= seg.to.x; ++x)
        for (int y = seg.from.y; y <= seg.to.y; ++y) cells.insert({x, y});
}

struct LevelCase {
    int depth;
    bool questItemsFound;
};

// Builds full levels through enterLevel and checks rules that hold whatever was drawn. Twelve
// depth and quest-flag pairs run with three seeds, 36 levels in all. Depths 1, 5, 10, 15, 20 and
// 25 are the ones with a quest item; 1 and 25 run both with and without the flags, so the item's
// absence is tested as well.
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
    // Set as the depth's exit count before the build; it raises both limits of the trap difficulty
    // by 3.
    constexpr int kExits = 3;
    for (const std::uint32_t seed : {99999u, 7777777u, 123456u}) {  // rooms, cave, rooms between the ends
        for (const LevelCase& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "seed " << seed << " depth " << c.depth << (c.questItemsFound ? " with quest items" : ""));
            // The reset comes first so that the flags, the depth and the exit count set below are
            // still in place when enterLevel runs. Seeding comes last, so the build starts at the
            // beginning of the seed's stream.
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

            // enterLevel also puts the player on the level, and entering from above means standing
            // on the up staircase.
            EXPECT_EQ(player.x, level.stairsUpX);
            EXPECT_EQ(player.y, level.stairsUpY);
            expectStaircaseAt(level.stairsUpX, level.stairsUpY, TileCode::StairsUp);
            if (c.depth < 25) expectStaircaseAt(level.stairsDownX, level.stairsDownY, TileCode::StairsDown);

            // Serves as the limit for the number of traps and for the damage of one trap, since
            // damage uses the same formula with a draw from 1 to the depth in place of the depth.
            // Depth 13 gives 2.3, so 2; depth 25 gives 3.5, which rounds to the even 4.
            const int trapLimit = roundHalfEven(c.depth / 10.0 + 1.0);
            // Carrying the crown makes traps harder by 25 on the way up, but not on level 25
            // itself. Depth 24 with the flags set therefore allows difficulties from 1 + 3 + 25 =
            // 29 to 96 + 3 + 25 = 124.
            const int crownBonus = player.foundCrown == 1 && c.depth < 25 ? 25 : 0;
            const int questCategory = c.questItemsFound ? 0 : questCategoryOf(c.depth);
            int traps = 0, questItems = 0, secretWalls = 0;
            for (int x = 0; x < kMapSize; ++x) {
                for (int y = 0; y < kMapSize; ++y) {
                    const int i = cellIndex(x, y);
                    const int t = tile(x, y);
                    const std::string at = std::to_string(x) + "," + std::to_string(y);
                    // An unknown code makes the later checks of this cell meaningless, so the test
                    // stops at the first one; the same goes for a gap in the outer ring.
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
                    // Level 25 is the bottom, so a down staircase there is an error wherever it
                    // stands.
                    if (t == TileCode::StairsDown) {
                        EXPECT_LT(c.depth, 25) << at;
                        EXPECT_TRUE(x == level.stairsDownX && y == level.stairsDownY) << at;
                    }
                    if (level.hiddenRoom[i] == 1) {
                        // a passage may have dug over a staircase, which stands again
                        EXPECT_TRUE(t == TileCode::Floor || t == TileCode::SecretWall || t == TileCode::StairsUp ||
                                    t == TileCode::StairsDown)
                            << at;
                    }
                    // A secret wall must be marked as part of a hidden room and must border on
                    // floor, or there would be no open cell beside it from which to reach it.
                    if (t == TileCode::SecretWall) {
                        ++secretWalls;
                        EXPECT_EQ(level.hiddenRoom[i], 1) << at;
                        EXPECT_TRUE(nextToFloor(x, y)) << at;
                    }

                    const DoorCell& door = level.doors[i];
                    if (door.locked == 1) {
                        // A locked cell without a door tile is accepted only where a hidden
                        // passage went through: the passage turns the door into floor, while the
                        // lock record may stay behind.
                        EXPECT_TRUE(isDoor(t) || level.hiddenRoom[i] == 1) << at;
                        // The strength is a draw from 1 to 100 plus the depth, so depth 9 gives 10
                        // to 109.
                        EXPECT_GE(door.lockStrength, c.depth + 1) << at;
                        EXPECT_LE(door.lockStrength, c.depth + 100) << at;
                    } else {
                        // An unlocked cell must carry no strength, whether it holds a door or not.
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
                        // When no quest item is due, questCategory is 0 and a quest item found
                        // here fails the comparison; when one is due, the kind has to fit the
                        // depth.
                        EXPECT_EQ(category, questCategory) << at;
                        EXPECT_TRUE(t == TileCode::Floor || t == TileCode::Water) << at;
                    }
                }
            }
            // Traps that land on each other lower the count, but the last one placed remains, so
            // at least one must be found.
            EXPECT_GE(traps, 1);
            EXPECT_LE(traps, trapLimit);  // a trap drawn onto another replaces it
            EXPECT_EQ(questItems, questCategory != 0 ? 1 : 0);
            EXPECT_GE(secretWalls, 1);
        }
    }
}

TEST_F(LevelGenerator, TrapCountFollowsTheDepth) {
    // The depths sit on both sides of each rounding step of depth / 10 + 1. Depth 4 gives 1.4 and
    // one trap, depth 5 gives 1.5 and two. Depth 15 gives 2.5, which goes to the even 2, so the
    // third trap first comes at 16; depth 25 gives 3.5 and goes up to 4.
    const std::array<std::pair<int, int>, 8> counts{
        {{1, 1}, {4, 1}, {5, 2}, {14, 2}, {15, 2}, {16, 3}, {24, 3}, {25, 4}}};
    for (const auto& [depth, expected] : counts) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        openMap(1, 1, 78, 78);
        level.levelNumber = depth;
        placeTraps();
        int traps = 0;
        // Adds up the armed flags of the whole grid, so openMap has to clear the traps of the
        // depth before, or they would be counted again.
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
    // One placing step with its trial map: place runs the step, placedIn tells whether a grid
    // index holds the thing, open lists the cells that differ from the closed surroundings, and
    // expected is the one cell that may take it. Lambdas without captures convert to these plain
    // function pointers.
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
        {"a trap skips a cell with an item",
         placeTraps,
         trap,
         {{{15, 15}, TileCode::Floor, ItemCategory::Supply}, {{25, 25}, TileCode::Water, 0}},
         {25, 25}},
        {"a trap never shares the quest item's cell",
         placeTraps,
         trap,
         {{{15, 15}, TileCode::Floor, ItemCategory::RedOrb}, {{20, 20}, TileCode::Floor, 0}},
         {20, 20}},
    };
    constexpr std::array<std::int32_t, 5> kClosed{TileCode::DoorClosedNS, TileCode::DoorOpenEW, TileCode::StairsUp,
                                                  TileCode::StairsDown, TileCode::SecretWall};
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearLevel();
        // Depth 1 gives the red orb as quest item and a single trap, so a correct run places
        // exactly one thing.
        level.levelNumber = 1;
        // Adding x and y modulo 5 spreads the five closed tiles evenly over the 21 by 21 square,
        // so the draws can hit all of them before they find an open cell.
        for (int x = 10; x <= 30; ++x)
            for (int y = 10; y <= 30; ++y) level.tiles[cellIndex(x, y)] = kClosed[static_cast<std::size_t>(x + y) % 5];
        for (const Cell& cell : c.open) {
            level.tiles[cellIndex(cell.at.x, cell.at.y)] = cell.tile;
            level.floorItems[cellIndex(cell.at.x, cell.at.y)].category = cell.itemCategory;
        }
        c.place();
        // Collecting over the whole grid catches a second placement or one outside the square, not
        // just a miss at the expected cell.
        std::vector<int> placed;
        for (int i = 0; i < kGridCells; ++i)
            if (c.placedIn(i)) placed.push_back(i);
        EXPECT_EQ(placed, std::vector<int>{cellIndex(c.expected.x, c.expected.y)});
    }
}

TEST_F(LevelGenerator, SameSeedBuildsTheSameLevel) {
    // Returns a copy because the next build overwrites the global level. The copy is made byte by
    // byte, so the memcmp below compares the level as a whole, fields that no other test looks at
    // included.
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
    // Must be taken before the second build, which sets the player anew.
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
    // Four centres lie so close to the border that the square around them is cut off on one or two
    // sides: radius 4 at (77, 77) would reach 81, while carving must end at 78. The blob at (40,
    // 40) is not cut off.
    const std::array<BlobCase, 5> blobs{{{4, 1, 1}, {4, 77, 77}, {3, 40, 40}, {2, 1, 77}, {4, 77, 2}}};
    for (const std::uint32_t seed : {3u, 1000u, 99999u}) {  // only 3 floods the blob
        for (const BlobCase& b : blobs) {
            SCOPED_TRACE(::testing::Message()
                         << "seed " << seed << " blob " << b.radius << " at " << b.cx << "," << b.cy);
            clearLevel();
            seedRandom(seed);
            carveBlob(b.radius, b.cx, b.cy);
            // Kept aside because the expected map is built in the same global tiles.
            std::vector<std::int32_t> carved(std::begin(level.tiles), std::end(level.tiles));

            clearLevel();
            seedRandom(seed);
            // Repeats the one draw that chooses between water and floor. The same seed must give
            // the same answer here, so carveBlob has to make this draw before any other.
            const std::int32_t code = percentChance(10) == 1 ? TileCode::Water : TileCode::Floor;
            for (int i = 1; i <= 78; ++i)
                for (int j = 1; j <= 78; ++j)
                    if (approxDistance({b.cx, b.cy}, {i, j}) <= b.radius) level.tiles[cellIndex(i, j)] = code;
            EXPECT_EQ(carved, std::vector<std::int32_t>(std::begin(level.tiles), std::end(level.tiles)));
            // Makes sure that something was carved; two untouched maps would pass the comparison
            // above.
            EXPECT_EQ(carved[cellIndex(b.cx, b.cy)], code);
        }
    }
}

// Digs single corridors from a square at (x, y) with side s on a map of solid rock. The square
// itself is not drawn, so the only water afterwards is the corridor, plus the older corridor cell
// where a case has one.
TEST_F(LevelGenerator, CorridorRunsAnLTowardsTheAnchor) {
    struct CorridorCase {
        const char* name;
        int x, y, s;
        Position anchor;
        Position olderCorridor;  // (0, 0) for none
        std::vector<Segment> water;
    };
    // In the first case the corridor leaves from the middle column 30 + 4 / 2 = 32, goes north
    // from y = 39 to the anchor's row 10 and then west to x = 10. With x = 31 and s = 3 the middle
    // is 32.5, which rounds to the even 32 and gives the same cells. In the last case the older
    // cell at (32, 20) ends the first leg, so no second leg is dug.
    const std::vector<CorridorCase> cases{
        {"north side wins its tie with the west side",
         30,
         40,
         4,
         {10, 10},
         {0, 0},
         {{{32, 10}, {32, 39}}, {{10, 10}, {31, 10}}}},
        {"the middle of an odd side rounds to even",
         31,
         40,
         3,
         {10, 10},
         {0, 0},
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
        // Equal sets mean that no cell is missing and none is dug beyond the anchor or past the
        // older corridor.
        EXPECT_EQ(dug, expected);
    }
}

// A passage that runs out of rock leaves a dead end and starts over from the
// room in the next direction; when a direction comes round again its old dead
// end is open ground, so its start cell becomes the secret wall.
TEST_F(LevelGenerator, HiddenPassageRestartsUntilItMeetsOpenGround) {
    // rx, ry and s give a room that covers rx to rx + s and ry to ry + s; direction is the side
    // tried first. The floor list is the complete expected floor after the dig, with the secret
    // wall's own cell left out.
    struct PassageCase {
        const char* name;
        int rx, ry, s, direction;
        std::vector<std::pair<Position, std::int32_t>> before;  // on solid rock
        std::vector<Segment> floor;                             // room, passages and what was Floor
        Position secretWall;
    };
    // Directions follow each other clockwise. In the first case the passage east runs from (7, 4)
    // to (76, 4) without meeting open ground, and the one south runs from (4, 7) to (4, 76). When
    // east comes round again, (8, 4) is already floor, so (7, 4) becomes the secret wall and drops
    // out of the floor list. In the third case the floor at (20, 4) stops the passage and (19, 4)
    // becomes the wall, while the water and the door before it turn into floor.
    const std::vector<PassageCase> cases{
        {"north and west have no room, so east, south, then east again",
         2,
         2,
         4,
         Direction::North,
         {},
         {{{2, 2}, {6, 6}}, {{8, 4}, {76, 4}}, {{4, 7}, {4, 76}}},
         {7, 4}},
        {"south first, then east, then south again",
         2,
         2,
         4,
         Direction::South,
         {},
         {{{2, 2}, {6, 6}}, {{7, 4}, {76, 4}}, {{4, 8}, {4, 76}}},
         {4, 7}},
        {"digs through water and doors up to the first Floor",
         2,
         2,
         4,
         Direction::East,
         {{{12, 4}, TileCode::Water}, {{15, 4}, TileCode::DoorClosedEW}, {{20, 4}, TileCode::Floor}},
         {{{2, 2}, {6, 6}}, {{7, 4}, {18, 4}}, {{20, 4}, {20, 4}}},
         {19, 4}},
        {"the limit comes before open ground, and west runs out next to the ring",
         10,
         4,
         2,
         Direction::North,
         {{{11, 2}, TileCode::Floor}},
         {{{10, 4}, {12, 6}}, {{11, 2}, {11, 3}}, {{14, 5}, {76, 5}}, {{11, 7}, {11, 76}}, {{3, 5}, {9, 5}}},
         {13, 5}},
    };
    for (const PassageCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearLevel();
        // The prepared tiles go in before the room, so the room's floor wins if they overlap.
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
        // A passage has to leave exactly one secret wall, however often it started over.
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
        // Solid rock has space for a room in the corner whatever the seed, so this cell must be
        // open for all three.
        EXPECT_EQ(tile(2, 2), TileCode::Floor);
        int secretWalls = 0;
        for (int x = 0; x < kMapSize; ++x) {
            for (int y = 0; y < kMapSize; ++y) {
                const int t = tile(x, y);
                if (x == 0 || y == 0 || x == 79 || y == 79) {
                    ASSERT_EQ(t, TileCode::Wall);
                }
                // The map was all rock before, so what is no longer Wall was made by the hidden
                // rooms and must carry their mark.
                if (t == TileCode::Wall) continue;
                EXPECT_EQ(level.hiddenRoom[cellIndex(x, y)], 1);
                ASSERT_TRUE(t == TileCode::Floor || t == TileCode::SecretWall);
                if (t == TileCode::SecretWall) {
                    ++secretWalls;
                    EXPECT_TRUE(nextToFloor(x, y)) << x << "," << y;
                }
            }
        }
        // Keeps the checks above from passing on a map where almost nothing was dug.
        EXPECT_GT(secretWalls, 10);
    }
}

// A hand-drawn patch of map with its north-west corner at (kArtX, kArtY); the
// rest of the map is rock. '#' Wall, '.' Floor, '~' Water, 'E' DoorClosedEW,
// 'N' DoorClosedNS, 'o' DoorOpenEW.
constexpr int kArtX = 10, kArtY = 10;
using Art = std::vector<std::string>;

int tileOfArt(char c) {
    switch (c) {
        case '.': return TileCode::Floor;
        case '~': return TileCode::Water;
        case 'E': return TileCode::DoorClosedEW;
        case 'N': return TileCode::DoorClosedNS;
        case 'o': return TileCode::DoorOpenEW;
        // Other characters count as rock too, so a mistyped tile in a drawing gives Wall without
        // an error.
        default: return TileCode::Wall;
    }
}

// Clears the whole level first, so nothing from the case before remains around the patch. Rows of
// the drawing run along y and columns along x, which makes the text read like the map.
void drawArt(const Art& art) {
    clearLevel();
    for (std::size_t row = 0; row < art.size(); ++row) {
        for (std::size_t col = 0; col < art[row].size(); ++col) {
            const int x = kArtX + static_cast<int>(col), y = kArtY + static_cast<int>(row);
            level.tiles[cellIndex(x, y)] = tileOfArt(art[row][col]);
        }
    }
}

// The patch of the map under `shape`, drawn back as art ('?' for other tiles).
Art artOfMap(const Art& shape) {
    // Copied for its size only; each character is replaced below.
    Art out = shape;
    for (std::size_t row = 0; row < out.size(); ++row) {
        for (std::size_t col = 0; col < out[row].size(); ++col) {
            const int t = tile(kArtX + static_cast<int>(col), kArtY + static_cast<int>(row));
            // A tile that none of the listed characters stands for stays '?', which occurs in no
            // expected drawing and so fails the comparison. A character added to tileOfArt has to
            // be added to the list here as well.
            out[row][col] = '?';
            for (const char c : std::string("#.~ENo"))
                if (tileOfArt(c) == t) out[row][col] = c;
        }
    }
    return out;
}

// The doors of `after` that were floor in `before`, in the order of the scan:
// x outer, y inner.
std::vector<Position> newDoorsInScanOrder(const Art& before, const Art& after) {
    // Both drawings must be rectangles of the same size, as the width of the first row is used for
    // all of them. Doors that stood in the drawing before are left out, because they were not
    // floor there.
    std::vector<Position> doors;
    for (std::size_t col = 0; col < before[0].size(); ++col)
        for (std::size_t row = 0; row < before.size(); ++row)
            if (before[row][col] == '.' && (after[row][col] == 'E' || after[row][col] == 'N'))
                doors.push_back({kArtX + static_cast<int>(col), kArtY + static_cast<int>(row)});
    return doors;
}

struct DoorCase {
    const char* name;
    Art before, after;
};

// The list is built at the first call and lives until the program ends, so both door tests can
// share the reference. One compares the tiles, the other the lock draws for the same doors.
const std::vector<DoorCase>& doorCases() {
    static const std::vector<DoorCase> cases{
        {"A: a corridor leaves a room eastwards",
         {"#######", "#...###", "#......", "#...###", "#######"},
         {"#######", "#...###", "#...E..", "#...###", "#######"}},
        {"B: a corridor reaches a room from the west",
         {"#######", "###...#", "......#", "###...#", "#######"},
         {"#######", "###...#", "..E...#", "###...#", "#######"}},
        {"C: a corridor leaves a room southwards",
         {"#####", "#...#", "#...#", "##.##", "##.##", "##.##"},
         {"#####", "#...#", "#...#", "##N##", "##.##", "##.##"}},
        {"D: a corridor reaches a room from the north",
         {"##.##", "##.##", "#...#", "#...#", "#####"},
         {"##.##", "##N##", "#...#", "#...#", "#####"}},
        // A or B never holds together with C or D: one pair needs (x - 1, y)
        // or (x + 1, y) as floor, the other as wall. So a rule can only win
        // over its mirror image, which makes the same door.
        {"A and B both hold: one door between two rooms",
         {"#########", "#...#...#", "#.......#", "#...#...#", "#########"},
         {"#########", "#...#...#", "#...E...#", "#...#...#", "#########"}},
        {"C and D both hold: one door between two rooms",
         {"#####", "#...#", "#...#", "##.##", "#...#", "#...#", "#####"},
         {"#####", "#...#", "#...#", "##N##", "#...#", "#...#", "#####"}},
        {"a corridor of two cells gets a door at each end",
         {"##########", "#...##...#", "#........#", "#...##...#", "##########"},
         {"##########", "#...##...#", "#...EE...#", "#...##...#", "##########"}},
        // The west and east arms are scanned before the middle column; once
        // they are doors, the north and south arms no longer open onto floor.
        // A row-by-row scan would put the doors north and south instead.
        {"earlier doors count against later cells",
         {"#####", "##.##", "#...#", "##.##", "#####"},
         {"#####", "##.##", "#E.E#", "##.##", "#####"}},
        {"water is not floor, and doors already there stay as they are",
         {"#######", "#~~~###", "#~~~...", "#~~~###", "###o###", "#.....#", "#######"},
         {"#######", "#~~~###", "#~~~...", "#~~~###", "###o###", "#.....#", "#######"}},
        {"the open side must be floor in all three cells",
         {"#######", "#...###", "#......", "#..####", "#######"},
         {"#######", "#...###", "#......", "#..####", "#######"}},
    };
    return cases;
}

TEST_F(LevelGenerator, DoorsCloseTheFirstCorridorCellByTheFirstRuleThatHolds) {
    for (const DoorCase& c : doorCases()) {
        SCOPED_TRACE(c.name);
        level.levelNumber = 1;
        // The random stream is not seeded here: the draws decide about locks, and the drawings
        // show only tiles.
        drawArt(c.before);
        placeDoors();
        EXPECT_EQ(artOfMap(c.before), c.after);
    }
}

// Each new door, in the order of the scan, draws its lock chance and, only
// when locked, its strength; floor that stays floor and doors already there
// draw nothing.
TEST_F(LevelGenerator, EachNewDoorDrawsItsLockInScanOrder) {
    int locked = 0, unlocked = 0;
    // The lock chance is 4 percent per depth: 4 at depth 1, 48 at depth 12 and 100 at depth 25,
    // where each new door is locked. So both outcomes get covered.
    for (const int depth : {1, 12, 25}) {
        for (const std::uint32_t seed : {3u, 404u, 9001u}) {
            for (const DoorCase& c : doorCases()) {
                SCOPED_TRACE(::testing::Message() << c.name << ", depth " << depth << ", seed " << seed);
                level.levelNumber = depth;
                drawArt(c.before);
                seedRandom(seed);
                // The expected locks are drawn from the seed before placeDoors runs, in the order
                // in which it should reach the doors. A different order would give the strengths
                // to other cells.
                std::vector<std::pair<Position, DoorCell>> expected;
                for (const Position door : newDoorsInScanOrder(c.before, c.after)) {
                    DoorCell cell{};
                    // The strength is drawn only after the chance succeeds, so an unlocked door
                    // uses one draw and a locked one two. At depth 12 a draw of 30 gives strength
                    // 42.
                    if (percentChance(4 * depth) == 1) cell = {1, randomRange(1, 100) + depth};
                    expected.push_back({door, cell});
                }
                // The number that follows the last expected draw. The same number after placeDoors
                // shows that it used the stream equally far.
                const int next = randomK();

                seedRandom(seed);
                placeDoors();
                EXPECT_EQ(randomK(), next) << "a different number of draws";
                int doorCells = 0;
                // Counts the cells with some lock data. A new door that stays unlocked leaves its
                // cell at zero, so the count must equal the number of locks.
                for (int i = 0; i < kGridCells; ++i) doorCells += isZero(level.doors[i]) ? 0 : 1;
                int expectedLocks = 0;
                for (const auto& [at, cell] : expected) {
                    const DoorCell& actual = level.doors[cellIndex(at.x, at.y)];
                    EXPECT_EQ(actual.locked, cell.locked) << at.x << "," << at.y;
                    EXPECT_EQ(actual.lockStrength, cell.lockStrength) << at.x << "," << at.y;
                    if (cell.locked == 1) {
                        EXPECT_GE(actual.lockStrength, depth + 1);
                        EXPECT_LE(actual.lockStrength, depth + 100);
                        ++expectedLocks;
                        ++locked;
                    } else {
                        ++unlocked;
                    }
                }
                EXPECT_EQ(doorCells, expectedLocks) << "a lock where no new door is";
            }
        }
    }
    // Both branches must have been taken often enough for the comparisons to mean something.
    EXPECT_GT(locked, 10);
    EXPECT_GT(unlocked, 10);
}

// A corridor is stopped only by an older corridor: the floor of a room in its
// way is marked like rock and the corridor goes on through it.
TEST_F(LevelGenerator, CorridorMarksTheFloorOfARoomItCrosses) {
    clearLevel();
    for (int x = 30; x <= 34; ++x)
        for (int y = 20; y <= 24; ++y) level.tiles[cellIndex(x, y)] = TileCode::Floor;
    // The same call as the first case of the corridor test, so the cells are known. The leg along
    // x = 32 crosses the room from y = 20 to 24, which turns 5 of its 25 floor cells into water.
    digCorridor(30, 40, 4, {10, 10});
    std::set<std::pair<int, int>> expected;
    addCells(expected, {{32, 10}, {32, 39}});
    addCells(expected, {{10, 10}, {31, 10}});
    std::set<std::pair<int, int>> water, floor;
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            if (tile(x, y) == TileCode::Water) water.insert({x, y});
            if (tile(x, y) == TileCode::Floor) floor.insert({x, y});
        }
    }
    EXPECT_EQ(water, expected);
    EXPECT_EQ(floor.size(), 25u - 5u) << "the room keeps the rest of its floor";
}

// The square covers x to x + s and y to y + s, which is s + 1 cells along each side.
struct Room {
    int x, y, s;
};

// The rooms of a room level rebuilt from its seed by the rule of the layout:
// the three draws of every attempt, the rock test of the grown square, and
// the corridor from each room after the first to the room placed just before
// it (digCorridor, tested on its own above). What the layout leaves before
// its finishing pass is kept, corridors still marked with Water.
struct RoomLayout {
    std::vector<Room> rooms;
    std::vector<std::int32_t> tiles;
    std::vector<Position> crossedRoomFloor;  // room floor that a later corridor marked
    int joinedAnotherThanTheNearest = 0;     // rooms whose previous room was not the nearest
};

// Tests the square with one more cell on each side, which keeps a cell of rock between rooms. The
// corner comes from 9 to 70 and s from 2 to 8, so the test reaches from 8 to 70 + 8 + 1 = 79 and
// stays on the map.
bool grownSquareIsRock(int x, int y, int s) {
    for (int i = x - 1; i <= x + s + 1; ++i)
        for (int j = y - 1; j <= y + s + 1; ++j)
            if (tile(i, j) != TileCode::Wall) return false;
    return true;
}

// Follows the layout step by step on the global level and leaves its tiles there, so a caller has
// to clear the map before running the real generator.
RoomLayout replayRoomLayout(std::uint32_t seed) {
    clearLevel();
    seedRandom(seed);
    RoomLayout out;
    for (int attempt = 0; attempt < 5000; ++attempt) {
        // The three draws are made on every attempt, also when the square is then refused;
        // skipping one would shift all later rooms. They stand in separate statements because
        // their order matters.
        const int x = randomRange(9, 70);
        const int y = randomRange(9, 70);
        const int s = randomRange(2, 8);
        if (!grownSquareIsRock(x, y, s)) continue;
        for (int i = x; i <= x + s; ++i)
            for (int j = y; j <= y + s; ++j) level.tiles[cellIndex(i, j)] = TileCode::Floor;
        if (!out.rooms.empty()) {
            const Room& previous = out.rooms.back();
            // Taken after the new room is laid and before its corridor, so the comparison finds
            // the floor cells which this corridor turned into water.
            const std::vector<std::int32_t> before(std::begin(level.tiles), std::end(level.tiles));
            digCorridor(x, y, s, {previous.x, previous.y});
            for (int i = 0; i < kGridCells; ++i)
                if (before[static_cast<std::size_t>(i)] == TileCode::Floor && level.tiles[i] == TileCode::Water)
                    out.crossedRoomFloor.push_back({i / kGridSide, i % kGridSide});
            // Distances go from corner to corner, the same points that the corridor call uses. The
            // search starts with the previous room's distance, so only a room that is strictly
            // nearer counts and a tie does not.
            int nearest = manhattanDistance({x, y}, {previous.x, previous.y});
            for (const Room& r : out.rooms) nearest = std::min(nearest, manhattanDistance({x, y}, {r.x, r.y}));
            if (nearest < manhattanDistance({x, y}, {previous.x, previous.y})) ++out.joinedAnotherThanTheNearest;
        }
        // Added only after its corridor is dug; otherwise back() would be the new room itself and
        // not its predecessor.
        out.rooms.push_back({x, y, s});
    }
    out.tiles.assign(std::begin(level.tiles), std::end(level.tiles));
    return out;
}

// Water, floor, doors, staircases and secret walls all count as open. That lets a layout with
// corridor marks be compared with a finished level, where those marks have become floor or doors.
bool isOpen(std::int32_t t) { return t != TileCode::Wall; }

// Away from the hidden rooms, the finished level is open exactly where the
// rebuilt layout is: rooms only where the grown square was rock, no corridor
// for the first room, each later one joined to the one before it, and corridor
// marks that became floor, also inside the rooms they crossed.
TEST_F(LevelGenerator, RoomLayoutPlacesSeparatedRoomsJoinedToTheirPredecessor) {
    for (const std::uint32_t seed : {99999u, 2024u, 31337u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        resetProgramState();
        level.levelNumber = 1;
        const RoomLayout layout = replayRoomLayout(seed);
        ASSERT_GT(layout.rooms.size(), 5u);
        // If each room's predecessor were also its nearest room, a generator that joined nearest
        // rooms would pass too.
        EXPECT_GT(layout.joinedAnotherThanTheNearest, 0) << "the seed should tell the previous room from the nearest";
        EXPECT_FALSE(layout.crossedRoomFloor.empty()) << "the seed should have a corridor through a room";

        // Every room keeps a cell of rock to every room placed before it.
        for (std::size_t j = 0; j < layout.rooms.size(); ++j) {
            for (std::size_t i = 0; i < j; ++i) {
                const Room& a = layout.rooms[i];
                const Room& b = layout.rooms[j];
                // True if the later room, grown by one cell, misses the earlier one on at least
                // one axis. A room at x = 10 with s = 4 ends at 14, so the next one to its east
                // may start at 16 and leaves column 15 as rock.
                const bool apart =
                    b.x - 1 > a.x + a.s || b.x + b.s + 1 < a.x || b.y - 1 > a.y + a.s || b.y + b.s + 1 < a.y;
                EXPECT_TRUE(apart) << "room " << j << " touches room " << i;
            }
        }

        // The replay has used the level and the random stream, so both are set back before the
        // real run. generateRoomLevel is called directly, so its first draw is the x of the first
        // room, as in the replay.
        resetProgramState();
        level.levelNumber = 1;
        clearLevel();
        seedRandom(seed);
        generateRoomLevel();
        int differences = 0;
        for (int x = 0; x < kMapSize; ++x) {
            for (int y = 0; y < kMapSize; ++y) {
                const int i = cellIndex(x, y);
                // Hidden rooms and their passages open rock that the replay does not know of, so
                // their cells are left out.
                if (level.hiddenRoom[i] == 1) continue;
                const bool expectedOpen = isOpen(layout.tiles[static_cast<std::size_t>(i)]);
                // The && lets the counter rise only on a real difference; the first five are
                // reported and the rest just counted.
                if (expectedOpen != isOpen(level.tiles[i]) && ++differences <= 5) {
                    ADD_FAILURE() << x << "," << y << " should be " << (expectedOpen ? "open" : "rock");
                }
            }
        }
        EXPECT_EQ(differences, 0);
        // The comparison above only tells open from rock. This one checks that the crossed cells
        // lost their water mark and became ordinary ground, a door or a staircase, unless a hidden
        // room changed them.
        for (const Position c : layout.crossedRoomFloor) {
            const int t = tile(c.x, c.y);
            EXPECT_TRUE(t == TileCode::Floor || t == TileCode::StairsUp || t == TileCode::StairsDown || isDoor(t) ||
                        level.hiddenRoom[cellIndex(c.x, c.y)] == 1)
                << c.x << "," << c.y << " holds " << t;
        }
    }
}

// Solid rock in pockets of 7 by 7 cells, each ringed by floor: a pocket takes
// at most one hidden room, whose passage cannot leave the pocket, so every
// pocket with a room has exactly one secret wall and the others have none.
TEST_F(LevelGenerator, EveryHiddenRoomGetsExactlyOneSecretWall) {
    // A pitch of 8 leaves one line of floor between pockets of 7: the first covers 2 to 8, floor
    // is at 9, the next starts at 10. Starts run from 2 to 66, which gives 9 by 9 = 81 pockets on
    // a map.
    constexpr int kPocket = 7, kPitch = 8;
    int rooms = 0;
    for (const std::uint32_t seed : {11u, 222u, 3333u}) {
        for (const int depth : {1, 25}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " depth " << depth);
            openMap(1, 1, 78, 78);
            level.levelNumber = depth;
            std::vector<Position> pockets;
            for (int px = 2; px + kPocket - 1 <= 77; px += kPitch) {
                for (int py = 2; py + kPocket - 1 <= 77; py += kPitch) {
                    pockets.push_back({px, py});
                    for (int x = px; x < px + kPocket; ++x)
                        for (int y = py; y < py + kPocket; ++y) level.tiles[cellIndex(x, y)] = TileCode::Wall;
                }
            }
            seedRandom(seed);
            carveHiddenRooms();
            for (const Position p : pockets) {
                int hidden = 0, secretWalls = 0;
                for (int x = p.x; x < p.x + kPocket; ++x) {
                    for (int y = p.y; y < p.y + kPocket; ++y) {
                        // The marks are 0 or 1, so the sum is above 0 exactly when a hidden room
                        // was dug in this pocket.
                        hidden += level.hiddenRoom[cellIndex(x, y)];
                        if (tile(x, y) == TileCode::SecretWall) {
                            ++secretWalls;
                            EXPECT_TRUE(nextToFloor(x, y)) << x << "," << y;
                        }
                    }
                }
                EXPECT_EQ(secretWalls, hidden > 0 ? 1 : 0) << "pocket at " << p.x << "," << p.y;
                rooms += hidden > 0 ? 1 : 0;
            }
            // Covers the floor between the pockets too, so a secret wall made outside of them
            // without a mark is found.
            for (int x = 0; x < kMapSize; ++x) {
                for (int y = 0; y < kMapSize; ++y) {
                    if (tile(x, y) == TileCode::SecretWall) {
                        ASSERT_EQ(level.hiddenRoom[cellIndex(x, y)], 1);
                    }
                }
            }
        }
    }
    // The six maps offer 486 pockets; enough of them must hold a room for the pocket check to
    // prove something.
    EXPECT_GT(rooms, 100);
}

// The quest item, then each trap: x before y, drawn again until the cell may
// take it, then the trap's difficulty, damage and kind.
TEST_F(LevelGenerator, QuestItemAndTrapsDrawInTheirOrder) {
    struct Case {
        int depth;
        std::int32_t questCategory;
        int traps;
    };
    // Open ground only in a band that is wide in x and short in y, so that a
    // swapped pair of draws would land elsewhere.
    const auto buildMap = [] {
        // A swapped pair misses the band: (30, 62) lies in it, (62, 30) does not. The water on row
        // 62 is ground that both may use, while the weapons on row 61 turn away traps but not the
        // quest item.
        openMap(20, 60, 70, 64);
        for (int x = 20; x <= 70; x += 3) level.tiles[cellIndex(x, 62)] = TileCode::Water;
        for (int x = 21; x <= 70; x += 4) level.floorItems[cellIndex(x, 61)].category = ItemCategory::Weapon;
    };
    const auto acceptsQuestItem = [](int x, int y) {
        const int t = tile(x, y);
        return t == TileCode::Floor || t == TileCode::Water;
    };
    for (const Case c :
         {Case{1, ItemCategory::RedOrb, 1}, Case{15, ItemCategory::YellowOrb, 2}, Case{25, ItemCategory::Crown, 4}}) {
        for (const std::uint32_t seed : {8u, 80u, 800u}) {
            SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " seed " << seed);
            resetProgramState();
            level.levelNumber = c.depth;
            levelExitsOf(c.depth) = 2;
            buildMap();
            seedRandom(seed);
            Position quest{};
            // Makes the draws that placeQuestItem should make: a refused cell costs two numbers,
            // and both coordinates are drawn again, not just one.
            do {
                quest.x = randomRange(1, 79);
                quest.y = randomRange(1, 79);
            } while (!acceptsQuestItem(quest.x, quest.y));
            // Put on the map before the trap draws, because a trap must not take the quest item's
            // cell and the loop below has to refuse it.
            level.floorItems[cellIndex(quest.x, quest.y)].category = c.questCategory;
            std::vector<std::pair<Position, TrapCell>> traps;
            for (int t = 0; t < c.traps; ++t) {
                Position at{};
                do {
                    at.x = randomRange(1, 79);
                    at.y = randomRange(1, 79);
                } while (!acceptsQuestItem(at.x, at.y) ||
                         level.floorItems[cellIndex(at.x, at.y)].category != ItemCategory::Empty);
                TrapCell trap{};
                trap.armed = 1;
                // Difficulty, damage and kind each take from the stream in this order. At depth 25
                // a damage draw of 15 gives 2.5, rounded to the even 2, and a draw of 25 gives
                // 3.5, rounded to 4.
                trap.difficulty = difficultyRoll(0);
                trap.damage = roundHalfEven(randomRange(1, c.depth) / 10.0 + 1.0);
                trap.kind = randomRange(0, 1);
                traps.push_back({at, trap});
            }
            const int next = randomK();

            // Builds the map again because the replay left its quest item there; the placing steps
            // must start from the same ground as the expected draws.
            buildMap();
            seedRandom(seed);
            placeQuestItem();
            placeTraps();
            EXPECT_EQ(randomK(), next) << "a different number of draws";
            EXPECT_EQ(level.floorItems[cellIndex(quest.x, quest.y)].category, c.questCategory);
            std::vector<TrapCell> expectedTraps(kGridCells);
            // If two traps fall on one cell, the later one overwrites the earlier, just as it does
            // on the map.
            for (const auto& [at, trap] : traps) expectedTraps[static_cast<std::size_t>(cellIndex(at.x, at.y))] = trap;
            for (int i = 0; i < kGridCells; ++i) {
                const TrapCell& e = expectedTraps[static_cast<std::size_t>(i)];
                // Compares all cells, empty ones included, so a trap in the wrong place fails both
                // where it stands and where it is missing.
                ASSERT_EQ(std::memcmp(&level.traps[i], &e, sizeof(TrapCell)), 0)
                    << "trap at " << i / kGridSide << "," << i % kGridSide;
            }
        }
    }
}

}  // namespace
