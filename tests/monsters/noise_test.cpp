/*
 * Checks how a noise spreads over the level grid and how loud the player is. makeNoise floods
 * level.noise from a source cell, each step costing the squared distance between the cell entered
 * and the player, and the tests read the grid back. Small floods are compared with worked values,
 * random ones with a plain recursive reference that fills its own grid. noiseStrength is tested
 * apart, on equipment and a base value. Both work on the shared player and level records, which
 * the fixture and the tests set up first.
 */
#include "monsters/noise.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "display/sight.h"
#include "test_support.h"

namespace {

class Noise : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 60, 60);
        player.x = 30;
        player.y = 30;
        player.vision = 3;
    }
    static std::int32_t& tile(int x, int y) { return level.tiles[cellIndex(x, y)]; }
    static double noiseAt(int x, int y) { return level.noise[cellIndex(x, y)]; }
};

}  // namespace

// The flood runs as deep as it can before it tries another side, and a cell keeps the first value
// that reaches it. So (31,31) holds 2 and not 6: the path goes from 8 at (30,30) to 7 at (31,30)
// and 3 at (32,30), then back to (31,31) with 3 - 1, before (31,30) could offer it 7 - 1.
TEST_F(Noise, NoiseSpreadsDepthFirstFromTheFirstPath) {
    makeNoise(30, 30, 8);
    // Rows y = 26..34, columns x = 26..34, the player in the middle.
    const std::array<std::array<int, 9>, 9> expected{{
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 3, 1, 1, 2, 3, 0, 0},
        {0, 0, 2, 7, 8, 7, 3, 0, 0},
        {0, 0, 2, 6, 1, 2, 3, 0, 0},
        {0, 0, 2, 2, 2, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    }};
    double total = 0;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            EXPECT_EQ(noiseAt(26 + col, 26 + row), expected[row][col]) << "at " << 26 + col << "," << 26 + row;
            total += noiseAt(26 + col, 26 + row);
        }
    }
    double everywhere = 0;
    for (int i = 0; i < kGridCells; ++i) everywhere += level.noise[i];
    EXPECT_EQ(everywhere, total) << "nothing heard outside the square";
}

TEST_F(Noise, NoiseIsMeasuredFromThePlayerAndResetEachTime) {
    makeNoise(30, 30, 20);
    // A noise away from the player still fades by the distance to the player.
    makeNoise(33, 30, 8);
    EXPECT_EQ(noiseAt(33, 30), 0.0) << "8 - 3 * 3 is not heard";
    EXPECT_EQ(noiseAt(30, 30), 0.0) << "the earlier noise is gone";
    // At (32,30) the distance to the player is 2, so 8 - 4 leaves 4. The player's own cell costs
    // nothing and takes the 1 from (30,31) unchanged, where a direct step from (31,30) would have
    // brought 3.
    makeNoise(32, 30, 8);
    EXPECT_EQ(noiseAt(32, 30), 4.0);
    EXPECT_EQ(noiseAt(31, 30), 3.0);
    EXPECT_EQ(noiseAt(31, 31), 2.0);
    EXPECT_EQ(noiseAt(30, 31), 1.0);
    EXPECT_EQ(noiseAt(30, 30), 1.0) << "reached first by way of (30,31)";
}

TEST_F(Noise, WallsAndClosedDoorsStopNoise) {
    for (int y = 1; y <= 60; ++y) tile(32, y) = TileCode::Wall;
    // Scans the wall column and the cells east of it, with rows 0 and 61 included to catch sound
    // slipping round the ends of the wall.
    auto heardBeyond = [] {
        for (int x = 32; x <= 60; ++x)
            for (int y = 0; y <= 61; ++y)
                if (noiseAt(x, y) != 0.0) return true;
        return false;
    };
    makeNoise(30, 30, 30);
    EXPECT_GT(noiseAt(31, 30), 0.0);
    EXPECT_FALSE(heardBeyond());

    tile(32, 30) = TileCode::DoorClosedEW;
    makeNoise(30, 30, 30);
    EXPECT_FALSE(heardBeyond()) << "closed door";

    // The door's cell costs 2 * 2 out of the 29 that reach (31,30), which gives 25, and the cell
    // behind it costs 3 * 3, which gives 16.
    tile(32, 30) = TileCode::DoorOpenEW;
    makeNoise(30, 30, 30);
    EXPECT_EQ(noiseAt(32, 30), 25.0) << "an open door lets it through";
    EXPECT_EQ(noiseAt(33, 30), 16.0);

    makeNoise(32, 40, 30);  // made inside the wall: nothing at all
    double everywhere = 0;
    for (int i = 0; i < kGridCells; ++i) everywhere += level.noise[i];
    EXPECT_EQ(everywhere, 0.0);
}

TEST_F(Noise, NoiseStrengthAddsWhatIsWornAndCarried) {
    struct Case {
        const char* what;
        void (*equip)();
        int base;
        int expected;
    };
    // An unburdened player makes 8, and counted weights add to it: shields of 3 and 4 give 15. A
    // quiet player's odd sum halves to the nearest even number, 4.5 to 4 and 5.5 to 6, so the two
    // cases together rule out plain rounding up or down.
    const Case cases[] = {
        {"empty pack, nothing worn", [] {}, 0, 8},
        {"base adds", [] {}, 4, 12},
        {"ale in the pack", [] { player.inventory[3] = itemOf(ItemCategory::Supply, word::supply::weight, 2); }, 0, 10},
        {"meat weighs nothing", [] { player.inventory[0] = itemOf(ItemCategory::Supply, word::supply::weight, 0); }, 0,
         8},
        {"last pack slot counts", [] { player.inventory[25] = itemOf(ItemCategory::Scroll, word::scroll::weight, 1); },
         0, 9},
        {"slot 26 does not", [] { player.inventory[26] = itemOf(ItemCategory::Scroll, word::scroll::weight, 1); }, 0,
         8},
        {"worn armor", [] { player.armor = itemOf(ItemCategory::Armor, word::armor::weight, 5); }, 0, 13},
        {"shield in either hand",
         [] {
             player.rightHand = itemOf(ItemCategory::Shield, word::shield::weight, 3);
             player.leftHand = itemOf(ItemCategory::Shield, word::shield::weight, 4);
         },
         0, 15},
        {"light in hand", [] { player.leftHand = itemOf(ItemCategory::Light, word::light::weight, 1); }, 0, 9},
        {"light in its slot adds nothing", [] { player.lightSlot = lantern(10, 2); }, 0, 8},
        {"weapon in hand adds nothing",
         [] { player.rightHand = itemOf(ItemCategory::Weapon, word::weapon::weight, 6); }, 0, 8},
        {"armor held in a hand adds nothing",
         [] { player.rightHand = itemOf(ItemCategory::Armor, word::armor::weight, 6); }, 0, 8},
        {"quiet halves, 10 to 5",
         [] {
             player.quiet = 1;
             player.inventory[0] = itemOf(ItemCategory::Supply, word::supply::weight, 2);
         },
         0, 5},
        {"quiet halves, 9 to 4 (even)",
         [] {
             player.quiet = 1;
             player.inventory[0] = itemOf(ItemCategory::Scroll, word::scroll::weight, 1);
         },
         0, 4},
        {"quiet halves, 11 to 6 (even)",
         [] {
             player.quiet = 1;
             player.inventory[0] = itemOf(ItemCategory::Scroll, word::scroll::weight, 3);
         },
         0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetRecords();
        c.equip();
        EXPECT_EQ(noiseStrength(c.base), c.expected);
    }
}

namespace {

// The flood as the rules word it, one plain recursive call per cell, on its own grid.
void spreadByTheRules(std::array<double, kGridCells>& field, int x, int y, int s) {
    // A positive value in the field marks the cell as visited, which ends the recursion and makes
    // the first arrival final. Cells off the 0 to 79 map are refused before blocksSight or
    // cellIndex is asked about them.
    if (x < 0 || x > 79 || y < 0 || y > 79 || s <= 0 || blocksSight(x, y) || field[cellIndex(x, y)] > 0) return;
    const int d = std::max(std::abs(player.x - x), std::abs(player.y - y));
    const int v = s - d * d;
    if (v <= 0) return;
    field[cellIndex(x, y)] = v;
    // The order of these eight calls decides the result, since a cell keeps its first value. The
    // reduced v is passed on, not s, so losses add up along the path.
    spreadByTheRules(field, x + 1, y, v);
    spreadByTheRules(field, x, y + 1, v);
    spreadByTheRules(field, x - 1, y, v);
    spreadByTheRules(field, x, y - 1, v);
    spreadByTheRules(field, x + 1, y + 1, v);
    spreadByTheRules(field, x - 1, y + 1, v);
    spreadByTheRules(field, x - 1, y - 1, v);
    spreadByTheRules(field, x + 1, y - 1, v);
}

}  // namespace

TEST_F(Noise, NoiseMatchesTheRecursiveFloodOnRandomMaps) {
    const std::int32_t tiles[] = {TileCode::Wall,  TileCode::Floor,        TileCode::Floor,      TileCode::Floor,
                                  TileCode::Water, TileCode::DoorClosedNS, TileCode::DoorOpenEW, TileCode::SecretWall};
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        clearLevel();
        for (int x = 1; x <= 78; ++x)
            for (int y = 1; y <= 78; ++y) tile(x, y) = tiles[randomRange(0, 7)];
        player.x = randomRange(1, 78);
        player.y = randomRange(1, 78);
        // Mostly at the player, as play makes them; some nearby, some at the edge or off it.
        Position from{player.x, player.y};
        if (trial % 3 == 1) from = {player.x + randomRange(-3, 3), player.y + randomRange(-3, 3)};
        if (trial % 3 == 2) from = {randomRange(-1, 80), randomRange(-1, 80)};
        // Strengths of -1 and 0 must leave the grid silent. The 5000 drives very long floods in
        // trials 0, 50, 100 and 150, and their remainders by 3 put the source at the player (0 and
        // 150), near the player (100) and anywhere (50).
        const int strength = trial % 50 == 0 ? 5000 : randomRange(-1, 60);
        std::array<double, kGridCells> expected{};
        spreadByTheRules(expected, from.x, from.y, strength);
        makeNoise(from.x, from.y, strength);
        for (int i = 0; i < kGridCells; ++i)
            ASSERT_EQ(level.noise[i], expected[i]) << "cell " << i / 81 << "," << i % 81;
    }
}
