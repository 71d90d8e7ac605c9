// Golden levels: a few fixed seeds and depths built by enterLevel, with what
// they produced committed below. Any change in the number or the order of the
// random draws of the generator (or of what it calls: monsters, items, noise)
// changes the map or the next random number and fails this test.
//
// To refresh the values after an intended change of the draw order: run
//   gravemire_tests --gtest_filter='GeneratorGolden.*'
// and replace the rows of kGoldenLevels by the "actual" rows the failures
// print; check first that the change of draws really was meant.

#include <array>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "dungeon/generator.h"
#include "dungeon/level_change.h"
#include "test_support.h"

namespace {

struct GoldenTrap {
    int x, y, difficulty, damage, kind;
    friend bool operator==(const GoldenTrap&, const GoldenTrap&) = default;
};

// What a built level is pinned by: a hash of each grid, the readable parts in full.
struct GoldenLevel {
    std::uint32_t seed;
    int depth;
    int layoutKind;
    std::uint64_t tilesHash;
    std::uint64_t doorsHash;  // lock state of every door cell
    int doors, lockedDoors;
    std::vector<GoldenTrap> traps;  // in x-outer, y-inner order
    Position stairsUp, stairsDown;  // stairsDown (0, 0) on level 25
    int dark;
    int nextRandom;  // randomK() right after enterLevel
    friend bool operator==(const GoldenLevel&, const GoldenLevel&) = default;
};

std::ostream& operator<<(std::ostream& os, const GoldenLevel& g) {
    os << "{" << g.seed << "u, " << g.depth << ", " << g.layoutKind << ", 0x" << std::hex << g.tilesHash << "ull, 0x"
       << g.doorsHash << "ull, " << std::dec << g.doors << ", " << g.lockedDoors << ", {";
    for (const GoldenTrap& t : g.traps)
        os << "{" << t.x << ", " << t.y << ", " << t.difficulty << ", " << t.damage << ", " << t.kind << "}, ";
    os << "}, {" << g.stairsUp.x << ", " << g.stairsUp.y << "}, {" << g.stairsDown.x << ", " << g.stairsDown.y << "}, "
       << g.dark << ", " << g.nextRandom << "},";
    return os;
}

// FNV-1a over 32-bit words.
class Fnv {
public:
    void add(std::int32_t word) {
        auto bits = static_cast<std::uint32_t>(word);
        for (int i = 0; i < 4; ++i, bits >>= 8) {
            hash_ ^= bits & 0xFFu;
            hash_ *= 0x100000001B3ull;
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

bool isClosedDoor(int t) { return t == TileCode::DoorClosedNS || t == TileCode::DoorClosedEW; }

GoldenLevel build(std::uint32_t seed, int depth) {
    resetProgramState();
    level.levelNumber = depth;
    seedRandom(seed);
    enterLevel();
    GoldenLevel g{seed, depth, level.layoutKind, 0, 0, 0, 0, {}, {}, {}, level.dark, randomK()};
    Fnv tiles, doors;
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            const int i = cellIndex(x, y);
            tiles.add(level.tiles[i]);
            doors.add(level.doors[i].locked);
            doors.add(level.doors[i].lockStrength);
            if (isClosedDoor(level.tiles[i])) ++g.doors;
            if (level.doors[i].locked == 1) ++g.lockedDoors;
            const TrapCell& t = level.traps[i];
            if (t.armed == 1) g.traps.push_back({x, y, t.difficulty, t.damage, t.kind});
        }
    }
    g.tilesHash = tiles.value();
    g.doorsHash = doors.value();
    g.stairsUp = {level.stairsUpX, level.stairsUpY};
    g.stairsDown = {level.stairsDownX, level.stairsDownY};
    return g;
}

class GeneratorGolden : public GameTest {};

// clang-format off
const std::vector<GoldenLevel> kGoldenLevels{
    // a room level, a cave between the ends, the last level
    {99999u, 9, kLayoutRooms, 0xb0673b5eb89479f3ull, 0x107593fc8e4ee61eull, 73, 28,
     {{14, 46, 17, 2, 1}, {60, 26, 27, 2, 1}}, {52, 66}, {50, 23}, 1, 384},
    {7777777u, 13, kLayoutCave, 0x778cb4b3b8e37b3dull, 0x4b1a73d6d85dc325ull, 0, 0,
     {{33, 51, 31, 2, 1}, {49, 29, 36, 2, 1}}, {34, 73}, {58, 66}, 0, 20728},
    {123456u, 25, kLayoutCave, 0x54e2ed441e770662ull, 0x4b1a73d6d85dc325ull, 0, 0,
     {{18, 75, 60, 3, 1}, {19, 57, 56, 2, 0}, {20, 53, 72, 2, 1}, {78, 75, 26, 3, 1}}, {54, 63}, {0, 0}, 1, 7219},
};
// clang-format on

TEST_F(GeneratorGolden, FixedSeedsBuildTheCommittedLevels) {
    for (const GoldenLevel& expected : kGoldenLevels) {
        SCOPED_TRACE(::testing::Message() << "seed " << expected.seed << " depth " << expected.depth);
        const GoldenLevel actual = build(expected.seed, expected.depth);
        EXPECT_EQ(actual, expected) << "actual row:\n    " << actual;
    }
}

// Whether a hidden passage dug over the staircase at (x, y) while the level was built.
bool dugOver(int x, int y) { return level.hiddenRoom[cellIndex(x, y)] == 1; }

// Every depth of one seed: the tiles (apart from the two staircase cells), the
// hidden-room marks and the next random number, so that any change in the draws
// of a build shows, while a staircase that now stands where it used to be dug
// over does not.
std::uint64_t drawsOfEveryDepth(std::uint32_t seed, int& staircasesDugOver) {
    Fnv h;
    for (int depth = 1; depth <= kDepths; ++depth) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth);
        resetProgramState();
        level.levelNumber = depth;
        seedRandom(seed);
        enterLevel();
        const Position up{level.stairsUpX, level.stairsUpY}, down{level.stairsDownX, level.stairsDownY};
        EXPECT_EQ(level.tiles[cellIndex(up.x, up.y)], TileCode::StairsUp);
        if (depth < kDepths) {
            EXPECT_EQ(level.tiles[cellIndex(down.x, down.y)], TileCode::StairsDown);
        }
        staircasesDugOver += dugOver(up.x, up.y) ? 1 : 0;
        staircasesDugOver += depth < kDepths && dugOver(down.x, down.y) ? 1 : 0;
        for (int x = 0; x < kMapSize; ++x) {
            for (int y = 0; y < kMapSize; ++y) {
                const bool staircase = Position{x, y} == up || (depth < kDepths && Position{x, y} == down);
                h.add(staircase ? -1 : level.tiles[cellIndex(x, y)]);
                h.add(level.hiddenRoom[cellIndex(x, y)]);
            }
        }
        h.add(up.x);
        h.add(up.y);
        h.add(down.x);
        h.add(down.y);
        h.add(randomK());
    }
    return h.value();
}

TEST_F(GeneratorGolden, StaircasesStandOnEveryDepthAndTheDrawsStayTheSame) {
    // Hashes made before the staircases were kept. Each of the first five seeds has
    // a depth where a hidden passage digs over a staircase.
    const std::array<std::pair<std::uint32_t, std::uint64_t>, 8> kSeeds{{
        {95028u, 0xf16dcfc24a0836dcull},
        {150461u, 0xd747b374472672d2ull},
        {166299u, 0x2004b197f1b1ca16ull},
        {229651u, 0x53d7d0318e3e5383ull},
        {1u, 0x407e969f6de773a4ull},
        {42u, 0xdea9de3306336cccull},
        {99999u, 0x323e0c74229d34bbull},
        {7777777u, 0x8af70301dbe64cf7ull},
    }};
    int staircasesDugOver = 0;
    for (const auto& [seed, expected] : kSeeds) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const std::uint64_t actual = drawsOfEveryDepth(seed, staircasesDugOver);
        EXPECT_EQ(actual, expected) << "actual: {" << seed << "u, 0x" << std::hex << actual << "ull},";
    }
    EXPECT_EQ(staircasesDugOver, 7);
}

TEST_F(GeneratorGolden, NoMonsterIsWalledInByAHiddenPassage) {
    // Cave levels where a passage ended in the water under a monster; the next
    // random numbers were taken before the change.
    struct Case {
        std::uint32_t seed;
        int depth, slot, nextRandom;
    };
    for (const Case c : {Case{403869u, 6, 5, 27891}, Case{966118u, 25, 15, 32403}}) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed << " depth " << c.depth);
        resetProgramState();
        level.levelNumber = c.depth;
        seedRandom(c.seed);
        enterLevel();
        EXPECT_EQ(randomK(), c.nextRandom);
        const Monster& m = monsterSlot(c.slot);
        ASSERT_TRUE(isLive(m));
        EXPECT_EQ(level.tiles[cellIndex(m.x, m.y)], TileCode::Floor);
        EXPECT_EQ(level.hiddenRoom[cellIndex(m.x, m.y)], 1) << "the cell is the passage's end";
    }
}

}  // namespace
