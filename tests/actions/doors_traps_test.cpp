/*
 * Plays the dungeon skills on one small open map: springing traps, searching, picking and bashing
 * doors, disarming and scanning. The fixture puts the player at (20, 20) with known scores; a test
 * then writes cells, the player and monster slots directly, runs a command and reads back the same
 * records, the messages and the noise map. Scores of 0 or 1000 take the luck out of most checks;
 * elsewhere the random seed is set and the same draws are repeated for comparison. Door commands
 * ask for a direction, so their keys must be queued before the call.
 */
#include "actions/doors_traps.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actions/movement.h"
#include "catalog/monster_catalog.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "display/sight.h"
#include "items/underfoot.h"
#include "monsters/noise.h"
#include "monsters/turns.h"
#include "shell/command_loop.h"
#include "test_support.h"

namespace {

// Holds the common starting position and short accessors; they return references into the shared
// level, so a test sets and checks a cell through the same call.
class DoorsTraps : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 40, 40);
        // At this depth a rolled difficulty lies between 1 and 4, the range several tests below
        // rely on.
        level.levelNumber = 1;
        player.x = 20;
        player.y = 20;
        // Five cells is also the limit the scanning tests use to put monsters out of sight.
        player.vision = 5;
        player.maxHitPoints = 50;
        player.hitPoints = 30;
        // A bash strikes with a tenth of this, rounded: 7.4 becomes a force of 7.
        player.strength = 74;
        // Searching passes over cells that were not seen, so the whole map is marked; a test that
        // needs an unseen cell clears its flag again.
        for (int x = 0; x < kMapSize; ++x)
            for (int y = 0; y < kMapSize; ++y) level.seen[cellIndex(x, y)] = 1;
    }
    static std::int32_t& tile(int x, int y) { return level.tiles[cellIndex(x, y)]; }
    // Braced values fill a trap in the order kind, armed, found, damage, difficulty.
    static TrapCell& trap(int x, int y) { return level.traps[cellIndex(x, y)]; }
    // Braced values fill a door in the order locked, lock strength.
    static DoorCell& door(int x, int y) { return level.doors[cellIndex(x, y)]; }
    // The history runs from newest to oldest, so index 0 is the latest message; it is an empty
    // string when nothing was posted.
    static const std::string& lastMessage() { return messageHistory()[0]; }

    // A monster that sees the player from five cells south and walks towards
    // him when the monsters act.
    static Monster& watcher() {
        Monster& m = monsterSlot(2);
        // Wiping the slot first lets a loop call this again: the monster is back at (20, 25) with
        // nothing left from the case before.
        m = Monster{};
        m.typeId = 2011;
        m.x = 20;
        m.y = 25;
        m.vision = 10;
        m.attackRange = 1;
        m.maxHitPoints = m.hitPoints = 20;
        return m;
    }
    // The step from y 25 to y 24 together with the alert flag shows that the monsters had their
    // turn; it says something only after watcher() has filled the slot.
    static bool watcherActed() { return monsterSlot(2).y == 24 && monsterSlot(2).alerted == 1; }
    static bool isEmpty(const TrapCell& t) {
        return t.kind == 0 && t.armed == 0 && t.found == 0 && t.damage == 0 && t.difficulty == 0;
    }

    // The door command with the keys answering its question.
    void doorWith(std::string_view commandKey, const std::vector<std::string>& answers) {
        // The answers go into the queue first, because the command reads them before it returns.
        keys.pushKeys(answers);
        doorCommand(commandKey);
    }
};

}  // namespace

// ---- traps ----

TEST_F(DoorsTraps, ArmorCutsATenthOfItsClassOffATrap) {
    struct Case {
        const char* what;
        int armorCategory, armorClass, damage;
        int hitPointsAfter;
        const char* message;
    };
    // The cut is a tenth of the class with the fraction dropped: 25 gives 2, so 3 damage becomes
    // 1, while 8 gives 0 and 30 takes away all 3. The first row has a class of 25 but no armor
    // category, and so gets no cut.
    const Case cases[] = {
        {"no armor", 0, 25, 3, 27, "You triggered a trap for 3 damage!"},
        {"class 8: no cut", ItemCategory::Armor, 8, 3, 27, "You triggered a trap for 3 damage!"},
        {"class 25 cuts 2", ItemCategory::Armor, 25, 3, 29, "You triggered a trap for 1 damage!"},
        {"class 30 saves", ItemCategory::Armor, 30, 3, 30, "You triggered a trap but your armor saved you!"},
        {"cursed armor cuts nothing", ItemCategory::Armor, -8, 3, 27, "You triggered a trap for 3 damage!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one player, so the loss of the case before is undone here.
        player.hitPoints = 30;
        player.experience = 0;
        player.armor = made(c.armorCategory, 701, "Armor", {{word::armor::armorClass, c.armorClass}});
        trap(20, 20) = {1, 1, 0, c.damage, 5};  // no dodge: the dodge score is 0
        triggerTrap();
        EXPECT_EQ(player.hitPoints, c.hitPointsAfter);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(trap(20, 20).found, 1);
        EXPECT_EQ(trap(20, 20).armed, 1) << "the trap stays armed";
        EXPECT_EQ(player.experience, 0);
    }
}

TEST_F(DoorsTraps, ADodgedTrapIsFoundAndPaysItsDifficulty) {
    // The score is a tenth of the skill.
    player.dodge = 100;  // 10 beats a difficulty up to 10
    player.experience = player.totalExperience = 7;
    trap(20, 20) = {0, 1, 0, 9, 0};
    triggerTrap();
    EXPECT_EQ(lastMessage(), "You dodged a trap!");
    EXPECT_EQ(player.hitPoints, 30);
    EXPECT_EQ(trap(20, 20).found, 1);
    // Read back from the cell, because the experience paid must be the very difficulty that was
    // rolled and stored there.
    const int difficulty = trap(20, 20).difficulty;
    EXPECT_GE(difficulty, 1) << "a difficulty of 0 is rolled and kept";
    EXPECT_LE(difficulty, 4);
    EXPECT_EQ(player.experience, 7 + difficulty);
    EXPECT_EQ(player.totalExperience, 7 + difficulty);

    // The newest message would read the same after a second dodge, so it is the found flag, still
    // 0, that shows this cell did nothing.
    trap(21, 20) = {0, 0, 0, 9, 3};
    player.x = 21;
    triggerTrap();
    EXPECT_EQ(lastMessage(), "You dodged a trap!") << "an unarmed cell springs nothing";
    EXPECT_EQ(trap(21, 20).found, 0);
}

TEST_F(DoorsTraps, TheDodgeScoreIsRoundedHalfToEven) {
    // dodge 15, dodgeMod 1, agilityMod 1: 3.5 rounds to 4, which always beats 4.
    player.dodge = 15;
    player.dodgeMod = 1;
    player.agilityMod = 1;
    // Repeated because a score rounded down to 3 might still dodge now and then; one lucky pass
    // would not tell the two roundings apart.
    for (int i = 0; i < 30; ++i) {
        trap(20, 20) = {0, 1, 0, 1, 4};
        triggerTrap();
        ASSERT_EQ(lastMessage(), "You dodged a trap!");
    }
}

TEST_F(DoorsTraps, ATrapThatLeavesExactlyNoHitPointsKills) {
    trap(20, 20) = {0, 1, 0, 3, 5};
    // The trap stays armed, so it springs three times here: 4 - 3 leaves 1 and the call returns,
    // which exitCodeOf reports as -1; then 1 - 3 gives -2 and 3 - 3 gives 0, and both end the game
    // with code 0.
    player.hitPoints = 4;
    EXPECT_EQ(exitCodeOf([] { triggerTrap(); }), -1) << "1 hit point left";
    EXPECT_EQ(player.hitPoints, 1);
    keys.pushKey(" ");  // the death screen waits for a key
    EXPECT_EQ(exitCodeOf([] { triggerTrap(); }), 0);
    // Hit points are not raised to 0 on death; the overshoot stays in the record.
    EXPECT_EQ(player.hitPoints, -2);
    player.hitPoints = 3;
    keys.pushKey(" ");
    EXPECT_EQ(exitCodeOf([] { triggerTrap(); }), 0);
    EXPECT_EQ(player.hitPoints, 0);
}

TEST_F(DoorsTraps, AFoundTrapSpringsAgainOnEveryStep) {
    trap(21, 20) = {0, 1, 1, 2, 5};
    for (int i = 0; i < 3; ++i) {
        // The player goes back west before each step, so that moveTo really enters the trap's cell
        // again.
        player.x = 20;
        player.hitPoints = 30;
        // Without this, the message of the previous step could pass for a new one.
        clearMessageHistory();
        moveTo(21, 20);
        EXPECT_EQ(player.hitPoints, 28);
        EXPECT_EQ(lastMessage(), "You triggered a trap for 2 damage!");
    }
}

// ---- searching ----

TEST_F(DoorsTraps, SearchRevealsEverySecretWallAroundWithItsOwnNoise) {
    // High enough to beat the difficulties rolled at this depth, so whatever the search looks at
    // is found.
    player.search = 1000;
    // Columns are looked at west to east: a wall, a trap, then a wall again.
    tile(19, 21) = TileCode::SecretWall;
    trap(20, 19) = {0, 1, 0, 3, 2};
    tile(21, 19) = TileCode::SecretWall;
    searchAround();
    EXPECT_EQ(tile(19, 21), TileCode::Floor);
    EXPECT_EQ(tile(21, 19), TileCode::Floor);
    EXPECT_EQ(trap(20, 19).found, 1);
    // The newest message belongs to the last column, x 21, so the three read from east to west.
    EXPECT_EQ(messageHistory()[0], "You found a secret wall.");
    EXPECT_EQ(messageHistory()[1], "You found a trap.");
    EXPECT_EQ(messageHistory()[2], "You found a secret wall.");
    EXPECT_EQ(level.noise[cellIndex(20, 20)], noiseStrength(8)) << "the last find's noise";

    tile(19, 19) = TileCode::SecretWall;
    tile(19, 18) = TileCode::SecretWall;
    tile(18, 18) = TileCode::Wall;
    searchAround();
    EXPECT_EQ(tile(19, 19), TileCode::Floor);
    EXPECT_EQ(tile(19, 18), TileCode::SecretWall) << "two steps away";
    // A trap already found is reported again; its column, x 20, comes after the wall's at x 19,
    // which puts its message on top.
    EXPECT_EQ(messageHistory()[0], "You found a trap.") << "the found trap again, after the wall";
    EXPECT_EQ(messageHistory()[1], "You found a secret wall.");
}

TEST_F(DoorsTraps, SearchLooksOnlyAtSeenCellsNextToThePlayer) {
    player.search = 1000;
    tile(21, 21) = TileCode::SecretWall;
    level.seen[cellIndex(21, 21)] = 0;
    tile(22, 20) = TileCode::SecretWall;
    trap(20, 22) = {0, 1, 0, 3, 2};
    trap(20, 20) = {0, 1, 0, 3, 2};  // the player's own cell counts
    searchAround();
    EXPECT_EQ(tile(21, 21), TileCode::SecretWall);
    EXPECT_EQ(tile(22, 20), TileCode::SecretWall);
    EXPECT_EQ(trap(20, 22).found, 0);
    EXPECT_EQ(trap(20, 20).found, 1);
    // Just one find was posted, the trap under the player; the unseen wall and the two cells at
    // distance two added nothing.
    EXPECT_EQ(messageHistory()[1], "");

    // With no skill nothing is ever found, and nothing is heard.
    player.search = 0;
    // The trap was found above and the find left its noise, so both are reset before the search
    // without skill.
    trap(20, 20).found = 0;
    tile(19, 20) = TileCode::SecretWall;
    level.noise[cellIndex(20, 20)] = 0.0;
    searchAround();
    EXPECT_EQ(tile(19, 20), TileCode::SecretWall);
    EXPECT_EQ(trap(20, 20).found, 0);
    EXPECT_EQ(level.noise[cellIndex(20, 20)], 0.0);
}

TEST_F(DoorsTraps, EverySecretWallGetsAFreshDifficulty) {
    // Deep down a difficulty is 1..100: a score of 10 finds about a third of the walls.
    level.levelNumber = 25;
    player.search = 100;
    int found = 0;
    for (int i = 0; i < 60; ++i) {
        // A found wall has turned into floor, so it is put back for the next try.
        tile(21, 20) = TileCode::SecretWall;
        searchAround();
        if (tile(21, 20) == TileCode::Floor) ++found;
    }
    // A third of 60 is 20; the bounds stand far from it on both sides, so ordinary luck stays
    // within them, while a search that nearly always or almost never succeeds does not.
    EXPECT_GT(found, 5);
    EXPECT_LT(found, 45);
}

// ---- doors ----

TEST_F(DoorsTraps, TheQuestionWaitsForAnArrowAndIsRecordedOnce) {
    tile(20, 19) = TileCode::DoorClosedNS;
    player.picklock = 1000;
    // The letter, Enter, Home and PgDn are not arrows and are passed over without a new question;
    // Up then picks the door at (20, 19).
    doorWith("o", {"x", std::string(key::Enter), std::string(key::Home), std::string(key::PgDn), std::string(key::Up)});
    EXPECT_EQ(tile(20, 19), TileCode::DoorOpenNS);
    EXPECT_EQ(messageHistory()[0], "You picked the lock.");
    EXPECT_EQ(messageHistory()[1], "Which direction? (Arrow keys)");
    EXPECT_EQ(messageHistory()[2], "");
    // All five keys were taken, the four wrong ones included.
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(DoorsTraps, TheQuestionWaitsForKeysWithoutPolling) {
    // A spinning read would poll over and over before each key is pressed.
    class CountingKeys : public HeadlessBackend {
    public:
        // Counts the call and passes it on, so the command still receives the queued keys.
        std::string pollKey() override {
            ++polls;
            return HeadlessBackend::pollKey();
        }
        int polls = 0;
    } counting;
    installBackend(&counting);
    counting.pushKeys({"a", "b", "c", std::string(key::Down)});
    doorCommand("b");
    EXPECT_EQ(lastMessage(), "There is no door in that location.");
    // Four keys were queued, and up to two polls are allowed for each.
    EXPECT_LE(counting.polls, 2 * 4);
    // The counting back end is a local object, so the fixture's own must be installed again before
    // it goes out of scope.
    installBackend(&keys);
}

TEST_F(DoorsTraps, TheArrowsChooseTheDoor) {
    // A force of 100 exceeds the lock strength of 60, so one blow opens the door in each
    // direction.
    player.strength = 1000;
    struct Case {
        std::string_view arrow;
        Position doorAt;
    };
    for (const Case c :
         {Case{key::Up, {20, 19}}, Case{key::Down, {20, 21}}, Case{key::Right, {21, 20}}, Case{key::Left, {19, 20}}}) {
        tile(c.doorAt.x, c.doorAt.y) = TileCode::DoorClosedEW;
        door(c.doorAt.x, c.doorAt.y) = {1, 60};
        doorWith("b", {std::string(c.arrow)});
        EXPECT_EQ(tile(c.doorAt.x, c.doorAt.y), TileCode::DoorOpenEW);
        EXPECT_EQ(door(c.doorAt.x, c.doorAt.y).locked, 1) << "only the tile changes";
    }
}

TEST_F(DoorsTraps, PickingNeedsACheckLockedOrNot) {
    struct Case {
        const char* what;
        int picklock, locked;
        bool opens;
        const char* message;
    };
    // Being unlocked does not spare the check: with no skill even the first door stays shut.
    const Case cases[] = {
        {"unlocked, no skill", 0, 0, false, "You failed to pick the lock."},
        {"locked, no skill", 0, 1, false, "You failed to pick the lock."},
        {"locked, skilled", 1000, 1, true, "You picked the lock."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.picklock = c.picklock;
        player.experience = player.totalExperience = 0;
        tile(21, 20) = TileCode::DoorClosedEW;
        // Gives {1, 30} for a locked door and {0, 0} for an unlocked one.
        door(21, 20) = {c.locked, c.locked * 30};
        watcher();
        level.noise[cellIndex(20, 20)] = 0.0;
        doorWith("o", {std::string(key::Right)});
        EXPECT_EQ(tile(21, 20), c.opens ? TileCode::DoorOpenEW : TileCode::DoorClosedEW);
        EXPECT_EQ(lastMessage(), c.message);
        // An opened door pays from 1 to 4 points, a failed try none.
        EXPECT_EQ(player.experience > 0, c.opens);
        EXPECT_LE(player.experience, 4);
        EXPECT_EQ(player.experience, player.totalExperience);
        // The noise is the same whether the lock gave way or not, and the monsters act in both
        // cases.
        EXPECT_EQ(level.noise[cellIndex(20, 20)], noiseStrength(4));
        EXPECT_TRUE(watcherActed());
    }
}

TEST_F(DoorsTraps, BashingWearsTheLockDownAndCostsAHitPoint) {
    tile(21, 20) = TileCode::DoorClosedNS;
    door(21, 20) = {1, 60};
    watcher();
    doorWith("b", {std::string(key::Right)});  // strength 74: force 7
    // 60 - 7 leaves 53; the failed blow also takes the one hit point checked next.
    EXPECT_EQ(door(21, 20).lockStrength, 53);
    EXPECT_EQ(player.hitPoints, 29);
    EXPECT_EQ(tile(21, 20), TileCode::DoorClosedNS);
    EXPECT_EQ(lastMessage(), "The door remains stubborn.");
    EXPECT_EQ(level.noise[cellIndex(20, 20)], noiseStrength(8));
    EXPECT_TRUE(watcherActed());

    // The force is rounded half to even: 7.5 is 8, and a door worn to exactly it bursts.
    player.strength = 75;
    door(21, 20).lockStrength = 8;
    player.experience = 100;
    player.totalExperience = 1000;
    // The bash that opens the door draws its two experience rolls from this seed, and the same
    // seed is set again below to repeat them.
    seedRandom(31);
    doorWith("b", {std::string(key::Right)});
    EXPECT_EQ(tile(21, 20), TileCode::DoorOpenNS);
    EXPECT_EQ(lastMessage(), "You bash the door open.");
    // Still 29 from the failed blow before: a blow that opens the door costs nothing.
    EXPECT_EQ(player.hitPoints, 29);
    seedRandom(31);
    // The order matters: the first draw goes to experience, the second to the total. Any draw the
    // bash made before them would shift both.
    const int toExperience = difficultyRoll(0);
    const int toTotal = difficultyRoll(0);
    EXPECT_EQ(player.experience, 100 + toExperience);
    EXPECT_EQ(player.totalExperience, 1000 + toTotal) << "two separate rolls";

    // An unlocked door has no lock strength: the first blow opens it.
    player.strength = 1;
    tile(19, 20) = TileCode::DoorClosedEW;
    doorWith("b", {std::string(key::Left)});
    EXPECT_EQ(tile(19, 20), TileCode::DoorOpenEW);
}

TEST_F(DoorsTraps, AFailedBashAtOneHitPointKills) {
    tile(21, 20) = TileCode::DoorClosedNS;
    // The lock outlasts both blows, 60 to 53 to 46, so each of them fails and costs a hit point.
    door(21, 20) = {1, 60};
    player.hitPoints = 2;
    doorWith("b", {std::string(key::Right)});
    EXPECT_EQ(player.hitPoints, 1);
    // The arrow answers the door question, the space the death screen.
    keys.pushKeys({std::string(key::Right), " "});
    EXPECT_EQ(exitCodeOf([] { doorCommand("b"); }), 0);
    EXPECT_EQ(player.hitPoints, 0);
}

TEST_F(DoorsTraps, NoDoorThereStillLetsTheMonstersAct) {
    for (const char* commandKey : {"o", "b"}) {
        SCOPED_TRACE(commandKey);
        tile(20, 19) = TileCode::DoorOpenNS;  // open doors are not dealt with
        watcher();
        // Taken after the watcher is placed and before the command, so that the monsters' turns
        // can be replayed from the same state.
        const auto levelBefore = std::make_unique<Level>(level);
        const Player playerBefore = player;
        seedRandom(8);
        doorWith(commandKey, {std::string(key::Up)});
        EXPECT_EQ(lastMessage(), "There is no door in that location.");
        EXPECT_TRUE(watcherActed());
        const auto levelAfter = std::make_unique<Level>(level);
        const Player playerAfter = player;
        // The next draw after the command records how far the random sequence has moved.
        const int next = randomK();

        // Nothing but the monsters' turns.
        level = *levelBefore;
        player = playerBefore;
        seedRandom(8);
        runMonsterTurns();
        // Comparing raw bytes also catches a change in a field that is not named here; the equal
        // next draw below shows that the command used no random numbers of its own.
        EXPECT_EQ(std::memcmp(&level, levelAfter.get(), sizeof(Level)), 0);
        EXPECT_EQ(std::memcmp(&player, &playerAfter, sizeof(Player)), 0);
        EXPECT_EQ(randomK(), next);
    }
}

// ---- disarming ----

TEST_F(DoorsTraps, DisarmTakesTheFirstArmedTrapNorthFirst) {
    player.disarmTrap = 1000;
    player.experience = 0;
    trap(20, 21) = {1, 1, 1, 4, 3};  // south
    trap(20, 19) = {1, 1, 0, 4, 2};  // north, not yet found
    trap(20, 20) = {1, 1, 1, 4, 2};  // the player's own cell is never looked at
    level.seen[cellIndex(20, 19)] = 1;
    disarmNearbyTrap();
    EXPECT_EQ(lastMessage(), "Disarmed trap.");
    EXPECT_TRUE(isEmpty(trap(20, 19))) << "all five fields cleared";
    EXPECT_EQ(trap(20, 21).armed, 1);
    // Only the north trap's difficulty of 2 was paid; the south one adds its 3 in the next call,
    // which makes 5.
    EXPECT_EQ(player.experience, 2);
    EXPECT_EQ(player.totalExperience, 2);

    disarmNearbyTrap();
    EXPECT_EQ(trap(20, 21).armed, 0);
    EXPECT_EQ(trap(20, 20).armed, 1);
    EXPECT_EQ(player.experience, 5);

    clearMessageHistory();
    disarmNearbyTrap();
    // The trap under the player is still armed, yet it does not count as nearby.
    EXPECT_EQ(lastMessage(), "No traps found.");
}

TEST_F(DoorsTraps, DirectionOrderDecidesWhichTrapIsDisarmed) {
    player.disarmTrap = 1000;
    // Diagonals come after the four straight neighbours, south-east last.
    const Position order[] = {{20, 19}, {21, 20}, {20, 21}, {19, 20}, {19, 19}, {21, 19}, {19, 21}, {21, 21}};
    // The traps are all armed at once, so each call has to choose; a disarmed one drops out and
    // the next in the order follows.
    for (const Position p : order) trap(p.x, p.y) = {0, 1, 0, 1, 1};
    for (const Position p : order) {
        disarmNearbyTrap();
        EXPECT_EQ(trap(p.x, p.y).armed, 0) << p.x << "," << p.y;
    }
}

TEST_F(DoorsTraps, AFailedDisarmLeavesTheTrapAsItWas) {
    trap(21, 20) = {1, 1, 0, 4, 3};
    disarmNearbyTrap();  // no skill
    EXPECT_EQ(lastMessage(), "Failed to disarm trap.");
    EXPECT_EQ(trap(21, 20).armed, 1);
    EXPECT_EQ(trap(21, 20).kind, 1);
    EXPECT_EQ(trap(21, 20).difficulty, 3);
    EXPECT_EQ(player.experience, 0);
}

TEST_F(DoorsTraps, ADisarmedFoundTrapLeavesTheMap) {
    player.disarmTrap = 1000;
    trap(21, 20) = {0, 1, 1, 4, 3};
    renderScreen();
    // Screen rows and columns count from 1 here: map cell (21, 20) is drawn in column 22, and its
    // floor neighbour in column 23 gives the glyph to compare with.
    const int row = 20 - viewTop(20) + 1;
    const std::uint8_t floorGlyph = screenCell(row, 23).glyph;  // (22, 20)
    EXPECT_NE(screenCell(row, 22).glyph, floorGlyph) << "a found trap is drawn";
    disarmNearbyTrap();
    // The test does not draw the screen again itself, so the change must come from the command.
    EXPECT_EQ(screenCell(row, 22).glyph, floorGlyph) << "the view was refreshed";
}

// ---- scanning ----

TEST_F(DoorsTraps, ScanningWithNobodyInSightClearsEveryFlagAndSaysNothing) {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        m.typeId = 2001 + s;
        m.x = 30 + s / 4;  // out of sight: beyond vision 5
        m.y = 10 + s;
        m.scanned = 1;
        m.scanDifficulty = 1;
    }
    // Slot 3 is only two cells away and within vision, so the wall set below is what hides it.
    monsterSlot(3).x = 22;
    monsterSlot(3).y = 20;
    tile(21, 20) = TileCode::Wall;  // near, but behind a wall
    player.scan = 1000;
    renderScreen();
    const std::string screen = screenText();
    // The first number of this seed is noted and the seed set again; if the scan drew anything,
    // the comparison at the end would see a later number.
    seedRandom(3);
    const int next = randomK();
    seedRandom(3);
    scanMonsters();
    for (int s = 1; s <= kMonsterSlots; ++s) EXPECT_EQ(monsterSlot(s).scanned, 0) << s;
    EXPECT_EQ(lastMessage(), "");
    EXPECT_EQ(screenText(), screen);
    EXPECT_EQ(randomK(), next);
}

TEST_F(DoorsTraps, ScanningUsesATruncatedScoreAndKeepsARolledDifficulty) {
    Monster& seen = monsterSlot(5);
    seen.typeId = 2011;
    seen.x = 22;
    seen.y = 21;
    seen.scanDifficulty = 1;
    const std::string name = monsterName(seen);

    player.scan = 19;  // a truncated 1 beats a difficulty of 1
    scanMonsters();
    // A tenth of 19 is 1.9, cut to 1.
    EXPECT_EQ(seen.scanned, 1);
    EXPECT_EQ(lastMessage(), "Successfully scanned " + name + ".");

    player.scan = 9;  // a truncated 0 never succeeds, rounded it would
    player.intelligenceMod = 0;
    scanMonsters();
    EXPECT_EQ(seen.scanned, 1) << "a failure leaves the flag as it was";
    EXPECT_EQ(lastMessage(), "Failed to scan " + name + ".");

    // A difficulty of 0 asks for a fresh roll. The score is 0 + 2 + 3 = 5, above the highest roll
    // of 4 at this depth, so the scan succeeds.
    seen.scanDifficulty = 0;
    player.scan = 0;
    player.scanMod = 2;
    player.intelligenceMod = 3;
    scanMonsters();
    EXPECT_GE(seen.scanDifficulty, 1) << "the rolled difficulty is stored";
    EXPECT_LE(seen.scanDifficulty, 4);
    EXPECT_EQ(lastMessage(), "Successfully scanned " + name + ".");
}

TEST_F(DoorsTraps, TheCommandKeysReachTheDungeonSkills) {
    tile(21, 20) = TileCode::SecretWall;
    trap(20, 19) = {0, 1, 0, 3, 1};
    player.search = player.disarmTrap = 1000;
    // Sent through the command loop, so that the keys themselves are checked: s searches, D
    // disarms, b bashes and c scans.
    dispatchCommand("s");
    EXPECT_EQ(tile(21, 20), TileCode::Floor);
    dispatchCommand("D");
    EXPECT_EQ(trap(20, 19).armed, 0);
    // This door was given no lock, so the fixture's strength opens it in one blow.
    tile(19, 20) = TileCode::DoorClosedEW;
    keys.pushKey(std::string(key::Left));
    dispatchCommand("b");
    EXPECT_EQ(tile(19, 20), TileCode::DoorOpenEW);
    monsterSlot(1).typeId = 2011;
    monsterSlot(1).x = 21;
    monsterSlot(1).y = 21;
    player.scan = 1000;
    dispatchCommand("c");
    EXPECT_EQ(monsterSlot(1).scanned, 1);
}
