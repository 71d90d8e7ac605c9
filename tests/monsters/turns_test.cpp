/*
 * Checks one monster's turn from sighting to recovery, and the helpers it is built on. A monster
 * that notices the player records the target, traces a trail of marks toward it, and then strikes,
 * steps back, flees or approaches. One that does not notice falls back on noise, then on the old
 * trail, then on wandering along its heading. The helpers are tested first on hand-made grids,
 * then whole turns through monsterTurn and runMonsterTurns. Monsters live in fixed slots of the
 * shared level, so a placed monster stays there and can block later ones until its slot is reused
 * or emptied.
 */
#include <cstring>

#include "monsters/spawning.h"
#include "monsters/turns.h"
#include "test_support.h"

namespace {

class MonsterTurn : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 78, 78);
        level.levelNumber = 1;
        placePlayer(40, 40);
        // Monsters strike: enough health that no blow of these turns ends the game.
        player.maxHitPoints = player.hitPoints = 1000;
    }

    static void placePlayer(int x, int y) {
        player.x = x;
        player.y = y;
    }

    // A melee monster that sees far, never flees, steps back or recovers.
    static Monster& placeMonster(int slot, int x, int y) {
        Monster& m = monsterSlot(slot);
        // Clearing first lets a test reuse a slot in a loop without alert state, target or trail
        // leaking from the previous round.
        clearMonster(m);
        m.typeId = 2041;
        m.x = x;
        m.y = y;
        m.vision = 43;
        m.attackRange = 1;
        m.maxHitPoints = m.hitPoints = 50;
        m.heading = Direction::North;
        m.fleeChance = 0;
        m.regenChance = 0;
        return m;
    }

    // A monster too short-sighted to notice the player at (40, 40).
    static Monster& placeUnaware(int slot, int x, int y) {
        Monster& m = placeMonster(slot, x, y);
        m.vision = 1;
        return m;
    }

    static void wall(int x, int y) { level.tiles[cellIndex(x, y)] = TileCode::Wall; }
    static void setNoise(int x, int y, double v) { level.noise[cellIndex(x, y)] = v; }
    static int trailAt(const Monster& m, int x, int y) { return m.trail[cellIndex(x, y)]; }
    static Position at(const Monster& m) { return {m.x, m.y}; }
    static int distanceToPlayer(const Monster& m) { return chebyshevDistance(at(m), {player.x, player.y}); }
};

}  // namespace

TEST_F(MonsterTurn, TraceTrailWritesTheLineFromThePlayer) {
    Monster& m = placeMonster(1, 10, 10);
    m.targetX = 14;
    m.targetY = 12;
    m.trail[cellIndex(50, 50)] = 7;  // stale
    m.trail[cellIndex(80, 5)] = 9;   // outside the map: kept
    traceTrail(1);
    // Marks count up from 2 at the target, here 2 to 5, and the monster's own cell gets none. The
    // lower the mark, the nearer the cell is to where the player was seen.
    const struct { int x, y, value; } line[] = {{14, 12, 2}, {13, 11, 3}, {12, 11, 4}, {11, 10, 5}};
    int marked = 0;
    // Counts within the map alone, so the mark kept at (80,5) stays out of the sum while the stale
    // one at (50,50) would show as a fifth.
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y) marked += trailAt(m, x, y) != 0;
    EXPECT_EQ(marked, 4);
    for (const auto& cell : line) EXPECT_EQ(trailAt(m, cell.x, cell.y), cell.value) << cell.x << "," << cell.y;
    EXPECT_EQ(trailAt(m, 10, 10), 0);
    EXPECT_EQ(m.trail[cellIndex(80, 5)], 9);

    m.targetX = 10;  // a steep line, southward toward the monster
    m.targetY = 4;
    traceTrail(1);
    // The marks run from 2 at y = 4 to 7 at y = 9, next to the monster at y = 10.
    for (int y = 4; y <= 9; ++y) EXPECT_EQ(trailAt(m, 10, y), y - 2);
    EXPECT_EQ(trailAt(m, 14, 12), 0);
}

TEST_F(MonsterTurn, FollowTrailTakesTheLastMarkAndWipesEveryOneTaken) {
    Monster& m = placeMonster(1, 20, 20);
    m.trail[cellIndex(20, 19)] = 4;  // north
    m.trail[cellIndex(20, 21)] = 3;  // south
    m.trail[cellIndex(19, 20)] = 5;  // west, but walled
    wall(19, 20);
    // South wins because it is looked at after north, not because 3 is less than 4. The mark
    // behind the wall is neither taken nor wiped, so the second call finds nothing and answers
    // (-1,-1).
    EXPECT_EQ(followTrail(1), (Position{20, 21}));
    EXPECT_EQ(trailAt(m, 20, 19), 0);
    EXPECT_EQ(trailAt(m, 20, 21), 0);
    EXPECT_EQ(trailAt(m, 19, 20), 5);
    EXPECT_EQ(followTrail(1), (Position{-1, -1}));
}

TEST_F(MonsterTurn, FollowNoiseClimbsToTheStrictlyLoudest) {
    struct Case {
        const char* what;
        double north, east, south;
        bool southWalled;
        Position expected;
    };
    // In the rounding case the 2.4 to the north is kept as 2, so the 2.3 to the east still beats
    // it, although the north is really louder. In the tie, south's 5 is not greater than east's 5
    // and the first one found stays.
    const Case cases[] = {
        {"loudest wins", 3, 5, 4, false, {21, 20}},
        {"tie goes to the lower direction", 3, 5, 5, false, {21, 20}},
        {"a walled cell is not heard", 1, 2, 9, true, {21, 20}},
        {"the loudness kept is rounded", 2.4, 2.3, 0, false, {21, 20}},
        {"silence", 0, 0, 0, false, {-1, -1}},
    };
    for (const Case& c : cases) {
        openMap(1, 1, 78, 78);
        level.noise[cellIndex(20, 19)] = c.north;
        level.noise[cellIndex(21, 20)] = c.east;
        level.noise[cellIndex(20, 21)] = c.south;
        if (c.southWalled) wall(20, 21);
        EXPECT_EQ(followNoise(20, 20), c.expected) << c.what;
    }
}

TEST_F(MonsterTurn, BadlyHurtIsAtMostAQuarterRoundedHalfToEven) {
    struct Case {
        int hitPoints, maxHitPoints;
        bool hurt;
    };
    // The share is rounded to a whole percent and then compared with 25: 101/400 is 25.25 and
    // counts as hurt, while 51/200 is 25.5, rounds to 26 and does not. A maximum of 0 is never
    // badly hurt, not even at 0 hit points.
    for (const Case c :
         {Case{25, 100, true}, Case{26, 100, false}, Case{1, 4, true}, Case{51, 200, false}, Case{101, 400, true},
          Case{103, 400, false}, Case{7, 27, false}, Case{0, 30, true}, Case{10, 0, false}, Case{0, 0, false}}) {
        Monster& m = placeMonster(1, 10, 10);
        m.hitPoints = c.hitPoints;
        m.maxHitPoints = c.maxHitPoints;
        EXPECT_EQ(isBadlyHurt(1), c.hurt) << c.hitPoints << "/" << c.maxHitPoints;
    }
}

TEST_F(MonsterTurn, RegenerationNeverPassesTheMaximum) {
    Monster& m = placeMonster(1, 10, 10);
    m.regenChance = 100;
    m.maxHitPoints = 50;
    for (int i = 0; i < 50; ++i) {
        // Put back to 45 each round, so that there is room for 5 points and any larger gain has to
        // be cut at 50. The lower bound of 46 shows that a sure recovery gives at least one point.
        m.hitPoints = 45;
        regenerateMonster(1);
        EXPECT_GE(m.hitPoints, 46);
        EXPECT_LE(m.hitPoints, 50);
    }
}

TEST_F(MonsterTurn, VisionOneNoticesOnlyWhenAdjacent) {
    struct Case {
        int x, y;
        int alerted;
    };
    // Distance is the larger of the two axis differences, so the diagonal (41,41) is adjacent
    // while (42,40) is already 2 away.
    for (const Case c : {Case{41, 41, 1}, Case{40, 39, 1}, Case{42, 40, 0}, Case{38, 42, 0}}) {
        Monster& m = placeMonster(1, c.x, c.y);
        m.vision = 1;
        monsterTurn(1);
        EXPECT_EQ(m.alerted, c.alerted) << c.x << "," << c.y;
    }
}

TEST_F(MonsterTurn, MeleeMonsterStrikesOnlyWhenAdjacent) {
    struct Case {
        int x, y;
        MonsterAction action;
    };
    // The first two cells are at distance 1, within reach. The others are at 2 and 3, from where
    // the monster must come exactly one closer.
    for (const Case c : {Case{41, 41, MonsterAction::Attacked}, Case{40, 41, MonsterAction::Attacked},
                         Case{42, 40, MonsterAction::Moved}, Case{37, 43, MonsterAction::Moved}}) {
        Monster& m = placeMonster(1, c.x, c.y);
        m.intelligence = 100;  // would always step back, had it the range
        // Recovery is made certain so that hit points reveal which path the turn took: an attack
        // leaves them at 20, and a move is followed by recovery.
        m.regenChance = 100;
        m.hitPoints = 20;
        const int before = distanceToPlayer(m);
        EXPECT_EQ(monsterTurn(1), c.action) << c.x << "," << c.y;
        EXPECT_EQ(m.targetX, 40);
        EXPECT_EQ(m.targetY, 40);
        if (c.action == MonsterAction::Attacked) {
            EXPECT_EQ(at(m), (Position{c.x, c.y}));
            EXPECT_EQ(m.hitPoints, 20) << "recovery after an attack";
        } else {
            EXPECT_EQ(distanceToPlayer(m), before - 1);
            EXPECT_GT(m.hitPoints, 20);
        }
    }
}

TEST_F(MonsterTurn, ShooterStepsBackOnlyWhenCloserThanItsRange) {
    for (int i = 0; i < 20; ++i) {
        // At (46,43) the distance is 6, equal to the range, so there is no step back even with
        // intelligence at 100.
        Monster& far = placeMonster(1, 46, 43);
        far.attackRange = 6;
        far.intelligence = 100;
        far.heading = 1 + i % 8;
        EXPECT_EQ(monsterTurn(1), MonsterAction::Attacked);
        EXPECT_EQ(at(far), (Position{46, 43}));
    }
    for (int i = 0; i < 20; ++i) {
        Monster& near = placeMonster(2, 43, 41);
        near.attackRange = 6;
        near.intelligence = 100;
        // Cycles through all eight headings, since the choice of cell must not depend on the
        // direction in which the scan starts.
        near.heading = 1 + i % 8;
        near.regenChance = 100;
        near.hitPoints = 20;
        // From distance 3 the monster steps away to 4 and still shoots in the same turn, so the
        // result is Attacked even though it has moved.
        EXPECT_EQ(monsterTurn(2), MonsterAction::Attacked);
        EXPECT_EQ(near.hitPoints, 20) << "recovery after stepping back";
        EXPECT_EQ(distanceToPlayer(near), 4) << "backed off to the farthest open cell";
        EXPECT_EQ(near.heading, 1 + i % 8) << "the scan turns full circle";
    }
}

TEST_F(MonsterTurn, FleeRollIsMadeEvenWhenUnhurt) {
    Monster& m = placeMonster(1, 45, 40);  // alerted, unhurt, out of reach: flee roll, step, recovery roll
    m.fleeChance = 50;
    seedRandom(99);
    monsterTurn(1);
    const int next = randomK();
    seedRandom(99);
    // These two calls stand for the flee roll and the recovery roll. If the turn skipped either
    // for an unhurt monster or a zero chance, or drew one more, the third number would differ from
    // next.
    randomK();
    randomK();
    EXPECT_EQ(randomK(), next);
    EXPECT_EQ(at(m), (Position{44, 40}));
}

TEST_F(MonsterTurn, BadlyHurtMonsterFleesInsteadOfStriking) {
    Monster& m = placeMonster(1, 41, 40);
    m.hitPoints = 1;
    m.maxHitPoints = 100;
    m.fleeChance = 100;
    EXPECT_EQ(monsterTurn(1), MonsterAction::Moved);
    // At least 1 means that it did not step onto the player.
    EXPECT_GE(distanceToPlayer(m), 1);
    EXPECT_NE(at(m), (Position{41, 40}));

    // Cornered in a dead end where every way out leads nearer: it stays and still holds its fire.
    openMap(35, 40, 42, 40);
    // The player stands at distance 2, within range, and the one way out, (41,40), is at distance
    // 1. Staying put therefore shows that a fleeing monster gives up its shot as well as its step.
    Monster& cornered = placeMonster(1, 42, 40);
    cornered.attackRange = 2;
    cornered.hitPoints = 1;
    cornered.maxHitPoints = 100;
    cornered.fleeChance = 100;
    EXPECT_EQ(monsterTurn(1), MonsterAction::Stayed);
    EXPECT_EQ(at(cornered), (Position{42, 40}));
}

TEST_F(MonsterTurn, BlockedFirstStepLosesTheTarget) {
    placeMonster(1, 43, 40);  // stands on the line and does not take a turn here
    Monster& m = placeMonster(2, 44, 40);
    // The monster sees the player but does not walk around the one in its way. It stays and drops
    // the target to (-1,-1), although it remains alerted.
    EXPECT_EQ(monsterTurn(2), MonsterAction::Stayed);
    EXPECT_EQ(m.alerted, 1);
    EXPECT_EQ(at(m), (Position{44, 40}));
    EXPECT_EQ(m.targetX, -1);
    EXPECT_EQ(m.targetY, -1);
}

TEST_F(MonsterTurn, UnawareMonsterPrefersNoiseThenTrailThenWandering) {
    // The target matters: while one is set, an unaware monster tries the trail. The last part of
    // the test wanders only after the target has been dropped.
    Monster& m = placeUnaware(1, 20, 20);
    m.targetX = 10;
    m.targetY = 20;
    m.trail[cellIndex(19, 20)] = 5;  // west
    setNoise(21, 20, 3);             // east
    EXPECT_EQ(monsterTurn(1), MonsterAction::Moved);
    EXPECT_EQ(at(m), (Position{21, 20}));

    setNoise(21, 20, 0);
    // Returns the monster to its start with the noise gone. The trail mark to the west was left
    // alone by the first turn and now decides the move.
    m.x = 20;
    EXPECT_EQ(monsterTurn(1), MonsterAction::Moved);
    EXPECT_EQ(at(m), (Position{19, 20}));

    // Finding no mark costs the whole turn: the target is dropped now, and wandering starts on the
    // next turn.
    EXPECT_EQ(monsterTurn(1), MonsterAction::Stayed) << "the trail has run out";
    EXPECT_EQ(m.targetX, -1);
    EXPECT_EQ(m.targetY, -1);

    m.heading = Direction::South;
    EXPECT_EQ(monsterTurn(1), MonsterAction::Moved);
    EXPECT_EQ(at(m), (Position{19, 21}));
}

TEST_F(MonsterTurn, WanderingTurnsPastABlockedHeading) {
    Monster& m = placeUnaware(1, 20, 20);
    m.heading = Direction::North;
    wall(20, 19);
    EXPECT_EQ(monsterTurn(1), MonsterAction::Moved);
    EXPECT_EQ(at(m), (Position{21, 20}));
    // The heading is changed to the direction really taken, so the next turn would carry on
    // eastward.
    EXPECT_EQ(m.heading, Direction::East);
}

TEST_F(MonsterTurn, DeadEndLeavesTheHeadingUnchanged) {
    // A single open cell makes the scan try every direction and come back to where it began,
    // whatever the starting heading.
    openMap(20, 20, 20, 20);
    for (int heading = 1; heading <= 8; ++heading) {
        Monster& m = placeUnaware(1, 20, 20);
        m.heading = heading;
        EXPECT_EQ(monsterTurn(1), MonsterAction::Stayed);
        EXPECT_EQ(m.heading, heading);
    }
}

TEST_F(MonsterTurn, LowerSlotMovesFirstAndBlocksAHigherOne) {
    openMap(5, 10, 15, 10);  // a corridor, the player at its west end
    placePlayer(5, 10);
    Monster& east = placeUnaware(1, 12, 10);
    east.heading = Direction::West;
    Monster& west = placeUnaware(2, 10, 10);
    west.heading = Direction::East;
    // Both monsters want (11,10). Slot 1 moves first and takes it, so slot 2 finds its way east
    // blocked and turns back to (9,10). In the other order slot 2 would have had the cell.
    runMonsterTurns();
    EXPECT_EQ(at(east), (Position{11, 10}));
    EXPECT_EQ(at(west), (Position{9, 10}));
    EXPECT_EQ(west.heading, Direction::West);
}

TEST_F(MonsterTurn, MovingClearsTheScanMark) {
    Monster& m = placeUnaware(1, 20, 20);
    m.scanned = 1;
    monsterTurn(1);
    EXPECT_EQ(m.scanned, 0);
}

// Each sighting empties only the part of the trail the last one wrote; the
// result must be the new line alone, as if the whole trail had been emptied.
TEST_F(MonsterTurn, EverySightingLeavesOnlyTheNewLine) {
    struct Step {
        const char* what;
        int targetX, targetY;
    };
    // The order mixes long and short lines in opposite directions, so leftovers of one line mostly
    // lie outside the next. Repeating the same target checks that a line can be redrawn over
    // itself.
    const Step steps[] = {
        {"far to the south-east", 70, 65}, {"right beside", 21, 21},  {"far to the north-west", 1, 2},
        {"straight north", 20, 1},         {"the same again", 20, 1}, {"far to the east", 78, 20},
    };
    Monster& m = placeMonster(1, 20, 20);
    Monster& fresh = placeMonster(2, 20, 20);
    fresh.typeId = 0;  // a bystander slot, only used to draw each line on an empty trail
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        m.targetX = fresh.targetX = step.targetX;
        m.targetY = fresh.targetY = step.targetY;
        traceTrail(1);
        // clearTrail empties the whole trail of slot 2, which makes it the reference for the
        // partial emptying done in slot 1.
        clearTrail(2);
        traceTrail(2);
        EXPECT_EQ(std::memcmp(m.trail, fresh.trail, sizeof m.trail), 0);
        // Leaves slot 1 with a line that has a gap, so the next step starts from a trail changed
        // after it was written.
        followTrail(1);  // wipes a mark next to the monster
    }

    // A monster that sees the player every turn while it walks.
    placePlayer(60, 55);
    for (int turn = 0; turn < 5; ++turn) {
        monsterTurn(1);
        // The bystander copies position and target after the move. Both lines are then traced from
        // the same cell, and any difference in the bytes must come from old marks.
        fresh.x = m.x;
        fresh.y = m.y;
        fresh.targetX = m.targetX;
        fresh.targetY = m.targetY;
        traceTrail(1);
        clearTrail(2);
        traceTrail(2);
        EXPECT_EQ(std::memcmp(m.trail, fresh.trail, sizeof m.trail), 0) << "turn " << turn;
    }
}

TEST_F(MonsterTurn, TrailKeptThroughDeathAndRefillIsEmptiedAtTheNextSighting) {
    Monster& m = placeMonster(1, 20, 20);
    m.targetX = 60;
    m.targetY = 70;
    traceTrail(1);
    // Zeroes the type alone, so the reference m and the trail behind it stay valid for the monster
    // that fills slot 1 next.
    killAllMonsters();
    level.levelNumber = 25;
    wanderingMonsterCheck();  // the new monster of slot 1 keeps the old trail
    ASSERT_TRUE(isLive(m));
    EXPECT_EQ(trailAt(m, 60, 70), 2);
    // Moves the new monster next to the player and gives it long sight, since what creation chose
    // for it is not known here. The sighting is then certain.
    m.x = 41;
    m.y = 41;
    m.vision = 43;
    monsterTurn(1);
    ASSERT_EQ(m.alerted, 1);
    int marked = 0;
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y) marked += trailAt(m, x, y) != 0;
    EXPECT_EQ(marked, 1) << "an adjacent monster's line is the player's cell alone";
    EXPECT_EQ(trailAt(m, 40, 40), 2);
}

TEST_F(MonsterTurn, LoadedTrailIsEmptiedWholeAtTheNextSighting) {
    Monster& m = placeMonster(1, 44, 40);
    monsterTurn(1);  // a sighting: the trail's box is now the short line to the player
    // Written straight into the array, far from the row between (44,40) and the player. Emptying
    // just the last line's box would miss these cells, so the next sighting has to notice that the
    // trail holds more.
    for (const Position p : {Position{5, 5}, Position{79, 0}, Position{0, 79}, Position{70, 12}})
        m.trail[cellIndex(p.x, p.y)] = 9;  // as a loaded game may hold them
    // The first turn brought the monster closer; putting it back gives the second sighting the
    // same short line.
    m.x = 44;
    monsterTurn(1);
    for (const Position p : {Position{5, 5}, Position{79, 0}, Position{0, 79}, Position{70, 12}})
        EXPECT_EQ(trailAt(m, p.x, p.y), 0) << p.x << "," << p.y;
}

TEST_F(MonsterTurn, WanderingTurnsAwayFromEveryBlocker) {
    struct Case {
        const char* what;
        std::int32_t tile;
        bool occupied;
        Position expected;
    };
    // An expected (20,19) means the monster went straight on north, and (21,20) means it found the
    // way blocked and turned east. Open doors, water and stairs do not stop it.
    const Case cases[] = {
        {"wall", TileCode::Wall, false, {21, 20}},
        {"secret wall", TileCode::SecretWall, false, {21, 20}},
        {"closed door", TileCode::DoorClosedNS, false, {21, 20}},
        {"closed door across", TileCode::DoorClosedEW, false, {21, 20}},
        {"another monster", TileCode::Floor, true, {21, 20}},
        {"open door", TileCode::DoorOpenNS, false, {20, 19}},
        {"water", TileCode::Water, false, {20, 19}},
        {"stairs", TileCode::StairsDown, false, {20, 19}},
    };
    for (const Case& c : cases) {
        openMap(1, 1, 78, 78);
        level.tiles[cellIndex(20, 19)] = c.tile;
        if (c.occupied)
            placeUnaware(2, 20, 19);
        else
            monsterSlot(2).typeId = 0;
        Monster& m = placeUnaware(1, 20, 20);
        m.heading = Direction::North;
        monsterTurn(1);
        EXPECT_EQ(at(m), c.expected) << c.what;
    }

    // The player's own cell is never entered either.
    openMap(1, 1, 78, 78);
    monsterSlot(2).typeId = 0;
    Monster& m = placeUnaware(1, 40, 41);
    // With vision 1 it would notice the adjacent player and strike, and the wandering step would
    // not be reached.
    m.vision = 0;  // blind: it bumps into the player unaware
    m.heading = Direction::North;
    monsterTurn(1);
    EXPECT_EQ(at(m), (Position{41, 41}));
}
