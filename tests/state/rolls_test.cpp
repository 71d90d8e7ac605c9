/*
 * Tests the random rolls, the checks built on them, and the distance and rounding helpers. Since
 * randomness comes from one generator that seedRandom restarts, a test can repeat a draw by
 * seeding again and compare it with what a function made of it. Other tests draw thousands of
 * times and look at the lowest and highest results. The last ones run the game as far as the
 * rolled character to see how its starting seed is chosen.
 */
#include <array>
#include <map>
#include <set>

#include "shell/startup.h"
#include "test_support.h"
#include "tools/scratch_directory.h"

class Rolls : public GameTest {};

TEST_F(Rolls, RandomRangeStaysInBoundsAndReachesBothEnds) {
    struct Case {
        int lo, hi;
    };
    for (const Case c : {Case{1, 1}, Case{9, 70}, Case{1, 4}, Case{-5, 5}, Case{0, 32767}, Case{2001, 2052}}) {
        // Each starts at the opposite end, so it reaches its own bound only if that value is
        // really drawn.
        int low = c.hi, high = c.lo;
        for (int i = 0; i < 20000; ++i) {
            const int v = randomRange(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // 0 to 32767 has more values than there are draws, so its ends need not turn up; the
        // narrow ranges must show both.
        if (c.hi - c.lo < 1000) {
            EXPECT_EQ(low, c.lo) << c.lo << ".." << c.hi;
            EXPECT_EQ(high, c.hi) << c.lo << ".." << c.hi;
        }
    }
}

TEST_F(Rolls, RandomRangeWithEmptySpanGivesTheLowerBound) {
    // An upper bound one below the lower makes the span 0, so any draw adds nothing to the lower
    // bound.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(randomRange(7, 6), 7);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(randomRange(1, 0), 1);
}

TEST_F(Rolls, RandomRangeIsTheExactFloorOfTheFraction) {
    // randomRange must be lo + floor(k * span / 32768) for the very draw it makes.
    for (int i = 0; i < 200; ++i) {
        seedRandom(static_cast<std::uint32_t>(i));
        const int k = randomK();
        // Seeding again makes randomRange draw the same k that was just read.
        seedRandom(static_cast<std::uint32_t>(i));
        // The span of 3 to 12 is 10: k = 16384 gives 3 + 5 = 8, and the largest k, 32767, gives 3
        // + 9 = 12, so the result never passes the upper bound.
        EXPECT_EQ(randomRange(3, 12), 3 + k * 10 / 32768);
    }
}

TEST_F(Rolls, PercentChanceUsesTheAbsoluteValue) {
    int always = 0, never = 0, negative = 0;
    for (int i = 0; i < 10000; ++i) {
        // Both calls must give 1 each time, hence 20000 from 10000 rounds; 250 counts as certain.
        always += percentChance(100) + percentChance(250);
        never += percentChance(0);
        negative += percentChance(-30);
    }
    EXPECT_EQ(always, 20000);
    EXPECT_EQ(never, 0);
    // -30 acts as 30 percent. The standard deviation is about 46, so the margin of 300 leaves
    // chance hardly any room to fail the test.
    EXPECT_NEAR(negative, 3000, 300);
}

TEST_F(Rolls, DifficultyRollByDepthExitsAndCrown) {
    struct Case {
        int depth, exits, crown, lo, hi;
    };
    // The roll runs from 1 to 4 * depth, and the exits of that level shift both ends: depth 10
    // with 5 exits gives 6 to 45. The crown adds 25 at depth 24, so 1 + 2 + 25 = 28 and 96 + 2 +
    // 25 = 123, but nothing at depth 25.
    for (const Case c : {Case{1, 0, 0, 1, 4}, Case{25, 0, 0, 1, 100}, Case{25, 3, 1, 4, 103}, Case{24, 2, 1, 28, 123},
                         Case{10, 5, 0, 6, 45}}) {
        level.levelNumber = c.depth;
        levelExitsOf(c.depth) = c.exits;
        player.foundCrown = c.crown;
        int low = 1 << 30, high = -1;
        for (int i = 0; i < 20000; ++i) {
            const int d = difficultyRoll(0);
            low = std::min(low, d);
            high = std::max(high, d);
        }
        EXPECT_EQ(low, c.lo) << "depth " << c.depth;
        EXPECT_EQ(high, c.hi) << "depth " << c.depth;
        EXPECT_GE(difficultyRoll(7), c.lo + 7);
    }
}

TEST_F(Rolls, SkillCheckWritesBackARolledDifficulty) {
    level.levelNumber = 3;
    levelExitsOf(3) = 2;
    for (int i = 0; i < 500; ++i) {
        // Must be set to 0 in each round: 0 asks for a roll, and skillCheck writes the roll back,
        // so a value left from the last round would be used as given.
        std::int32_t difficulty = 0;
        skillCheck(5, difficulty);
        ASSERT_GE(difficulty, 1 + 2);
        ASSERT_LE(difficulty, 12 + 2);
    }
    std::int32_t fixed = 40;
    // A difficulty other than 0 is taken as given and left unchanged.
    skillCheck(5, fixed);
    EXPECT_EQ(fixed, 40);
}

TEST_F(Rolls, SkillCheckEdges) {
    std::int32_t one = 1, hundred = 100;
    for (int i = 0; i < 500; ++i) {
        // A skill equal to the difficulty cannot fail, at 1 or at 100, while a skill of 0 or less
        // cannot succeed, even against 1.
        ASSERT_EQ(skillCheck(1, one), 1);
        ASSERT_EQ(skillCheck(0, hundred), 0);
        ASSERT_EQ(skillCheck(-4, one), 0);
        ASSERT_EQ(skillCheck(100, hundred), 1);
    }
}

TEST(Distances, StepsAndMeasures) {
    struct StepCase {
        int direction;
        Position expected;
    };
    // 1 to 4 are up, right, down and left, and 5 to 8 the diagonals. Other numbers give {0, 0},
    // not the starting place, so callers must check the direction first.
    for (const StepCase c : {StepCase{1, {10, 9}}, StepCase{2, {11, 10}}, StepCase{3, {10, 11}}, StepCase{4, {9, 10}},
                             StepCase{5, {9, 9}}, StepCase{6, {11, 9}}, StepCase{7, {9, 11}}, StepCase{8, {11, 11}},
                             StepCase{9, {0, 0}}, StepCase{0, {0, 0}}, StepCase{-1, {0, 0}}}) {
        EXPECT_EQ(stepInDirection(c.direction, {10, 10}), c.expected) << "direction " << c.direction;
    }
    struct DistanceCase {
        Position a, b;
        int chebyshev, manhattan, approx;
    };
    // The approximate distances fit the longer side plus half the shorter, rounded down: {2, 2}
    // gives 2 + 1 = 3, and {1, 1} gives 1 + 0 = 1.
    for (const DistanceCase c : {DistanceCase{{0, 0}, {3, 0}, 3, 3, 3}, DistanceCase{{0, 0}, {2, 2}, 2, 4, 3},
                                 DistanceCase{{5, 5}, {2, 4}, 3, 4, 3}, DistanceCase{{0, 0}, {4, 4}, 4, 8, 6},
                                 DistanceCase{{7, 7}, {7, 7}, 0, 0, 0}, DistanceCase{{0, 0}, {1, 1}, 1, 2, 1}}) {
        EXPECT_EQ(chebyshevDistance(c.a, c.b), c.chebyshev);
        EXPECT_EQ(manhattanDistance(c.a, c.b), c.manhattan);
        EXPECT_EQ(approxDistance(c.a, c.b), c.approx);
        // The order of the two places must not matter.
        EXPECT_EQ(approxDistance(c.b, c.a), c.approx);
    }
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        int rounded;
    };
    for (const Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{12.5, 12}, Case{0.5, 0}, Case{1.5, 2}, Case{-0.5, 0},
                         Case{-1.5, -2}, Case{-2.5, -2}, Case{2.4999, 2}, Case{2.5001, 3}, Case{-2.6, -3}, Case{7.0, 7},
                         Case{21.5, 22}, Case{-21.5, -22}, Case{0.4, 0}}) {
        // Only exact halves go to the even side: 2.5 gives 2 and 3.5 gives 4, but 2.5001 is past
        // the half and gives 3.
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    }
}

TEST(Rounding, TenthsRoundLikeTheirQuotient) {
    struct Case {
        // The result needs 64 bits as well: 21'474'836'475 tenths are 2'147'483'647.5, whose even
        // neighbour 2'147'483'648 is one more than an int32 holds.
        std::int64_t tenths, rounded;
    };
    // Sums at the int32 ends, as a save file can bring them, stay exact.
    for (const Case c : {Case{25, 2}, Case{35, 4}, Case{-25, -2}, Case{-15, -2}, Case{-35, -4}, Case{24, 2},
                         Case{26, 3}, Case{-26, -3}, Case{-24, -2}, Case{0, 0}, Case{5, 0}, Case{-5, 0}, Case{9, 1},
                         Case{21'474'836'475, 2'147'483'648}, Case{-21'474'836'485, -2'147'483'648}}) {
        EXPECT_EQ(roundTenths(c.tenths), c.rounded) << c.tenths;
    }
}

TEST(Generator, SameSeedSameSequence) {
    seedRandom(99);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(randomK());
    seedRandom(99);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(randomK(), first[static_cast<std::size_t>(i)]);
    // randomRange divides by 32768, so a draw outside 0 to 32767 would carry its result out of
    // bounds.
    for (const int k : first) {
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 32767);
    }
}

namespace {

// Strength, endurance and dexterity: the first three rolls of a new character.
std::array<int, 3> firstRollsOf(std::uint32_t seed) {
    seedRandom(seed);
    std::array<int, 3> rolls{};
    for (int& r : rolls) r = randomRange(50, 100);
    return rolls;
}

}  // namespace

TEST_F(Rolls, NearbyStartsRollUnrelatedCharacters) {
    // Twenty starts of one process 3 ms apart (as clock nanoseconds), then twenty
    // within one millisecond, then twenty processes at the same nanosecond.
    constexpr std::uint64_t kClock = 1'700'000'000'123'000'000ull, kPid = 4242;
    const std::array<std::uint64_t, 3> clockStep{3'000'000, 47'000, 0};
    const std::array<std::uint64_t, 3> pidStep{0, 0, 1};
    // c picks one round from both arrays. In the second, 19 steps of 47'000 ns come to 893'000 ns,
    // still under a millisecond; in the third only the process number changes.
    for (std::size_t c = 0; c < clockStep.size(); ++c) {
        SCOPED_TRACE(::testing::Message() << "clock step " << clockStep[c] << " ns, pid step " << pidStep[c]);
        std::set<std::array<int, 3>> characters;
        std::set<int> strengths;
        for (std::uint64_t i = 0; i < 20; ++i) {
            const std::array<int, 3> rolls =
                firstRollsOf(startupSeed(kClock + i * clockStep[c], kPid + i * pidStep[c]));
            characters.insert(rolls);
            strengths.insert(rolls[0]);
        }
        // A set drops duplicates, so 20 entries mean that no two starts rolled the same three
        // values. Strength alone may repeat by chance, so less is asked of it.
        EXPECT_EQ(characters.size(), 20u);
        EXPECT_GE(strengths.size(), 10u);  // 51 values; the plain clock gave one
    }
}

TEST_F(Rolls, TwoStartsWithoutASeedRollDifferentCharacters) {
    const ScratchDirectory directory;
    std::array<std::array<std::int32_t, 7>, 2> rolled{};
    for (auto& attributes : rolled) {
        resetProgramState();
        keys.pushKeys({" ", "n"});  // title, new game: the rolled character waits for Enter
        EXPECT_THROW(runGame(), KeyScriptExhausted);
        // Seven attributes are compared together, since a single one could well be equal in both
        // runs by chance.
        attributes = {player.strength,     player.endurance, player.dexterity, player.agility,
                      player.intelligence, player.vision,    player.recovery};
    }
    EXPECT_NE(rolled[0], rolled[1]);
}

TEST_F(Rolls, AGivenSeedIsUsedAsItIs) {
    keys.pushKeys({" ", "n"});
    EXPECT_THROW(runGame(77u), KeyScriptExhausted);
    const std::int32_t strength = player.strength;
    seedRandom(77u);
    // Strength is the first draw after seeding. A seed that was mixed with anything else, or a
    // draw made before the character, would give another value here.
    EXPECT_EQ(randomRange(50, 100), strength);
}
