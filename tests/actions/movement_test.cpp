/*
 * Checks what one step of the player does, whether made through moveTo or a direction key, by the
 * traces it leaves in the player and level records, the screen and the message history. The
 * fixture puts a player with a burning light at the middle of open ground; a test then changes a
 * few cells or monster slots, moves, and reads the records back. Several tests seed the random
 * generator, because how many numbers a step draws, and in which order, is part of what they
 * check. One test rebuilds a step from its parts and so pins their sequence: noise, light, view,
 * trap, monsters, regeneration.
 */
#include "actions/movement.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "actions/doors_traps.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "display/sight.h"
#include "items/equipment.h"
#include "items/underfoot.h"
#include "monsters/noise.h"
#include "monsters/spawning.h"
#include "monsters/turns.h"
#include "shell/command_loop.h"
#include "test_support.h"

namespace {

// The tests lean on the literal start values set here: position (20, 20), 30 of 30 hit points and
// 50 turns of light, so that 49 turns mean one step was paid for and 50 mean none was. Changing a
// value in SetUp means changing those expectations too.
class Movement : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 40, 40);
        level.levelNumber = 1;
        player.x = 20;
        player.y = 20;
        // Vision 3 and light radius 1 add up to a reach of 4 cells. From x 20 the cell at x 25 is
        // still out of reach, from x 21 it is just within it, so a single step east is enough to
        // tell an old view from a recomputed one.
        player.vision = 3;
        player.maxHitPoints = 30;
        player.hitPoints = 30;
        player.lightSlot.category = ItemCategory::Light;
        player.lightSlot.typeId = 52;
        player.lightSlot.props[word::light::turnsLeft] = 50;
        player.lightSlot.props[word::light::lightRadius] = 1;
        // A bottle of ale, so the loud and quiet steps differ from the bare base.
        player.inventory[0].category = ItemCategory::Supply;
        player.inventory[0].typeId = 102;
        player.inventory[0].props[word::supply::weight] = 2;
    }
    // Hands out a reference, so the tests can both lay terrain and read back what a step made of
    // it.
    static std::int32_t& tile(int x, int y) { return level.tiles[cellIndex(x, y)]; }
    static double noiseAt(int x, int y) { return level.noise[cellIndex(x, y)]; }
    static int turnsLeft() { return player.lightSlot.props[word::light::turnsLeft]; }
    // Scans the whole grid, so noise counts wherever it was made, not just around the player. The
    // exact comparison with 0.0 works because a cell without noise holds exactly zero.
    static bool silentNoiseField() {
        for (int i = 0; i < kGridCells; ++i)
            if (level.noise[i] != 0.0) return false;
        return true;
    }
    // Slots count from 1. The record is wiped first, so flags and hit points from an earlier case
    // in the same slot do not carry over, and the caller sets whatever else it needs through the
    // returned reference. Type 2011 is the monster that the messages call the Kraken.
    static Monster& placeMonster(int slot, int x, int y) {
        Monster& m = monsterSlot(slot);
        m = Monster{};
        m.typeId = 2011;
        m.x = x;
        m.y = y;
        return m;
    }
};

}  // namespace

TEST_F(Movement, AStepMovesMakesNoiseBurnsTheLightAndRedraws) {
    // The mark starts at 1, so finding 0 afterwards shows that the step itself cleared it.
    placeMonster(3, 30, 30).scanned = 1;
    moveTo(21, 20);
    EXPECT_EQ(player.x, 21);
    EXPECT_EQ(player.y, 20);
    // Compared with the helper and then with a plain number, so a changed formula inside
    // noiseStrength is noticed as well.
    EXPECT_EQ(noiseAt(21, 20), noiseStrength(0));
    EXPECT_EQ(noiseAt(21, 20), 10.0);
    EXPECT_EQ(turnsLeft(), 49);
    EXPECT_EQ(monsterSlot(3).scanned, 0);
    EXPECT_EQ(level.seen[cellIndex(25, 20)], 1) << "sight recomputed with the new cell";
    // Map column 21 is screen column 22, and the row is likewise shifted by one after subtracting
    // the top of the visible part.
    EXPECT_EQ(screenCell(20 - viewTop(20) + 1, 22).glyph, 0x01) << "the screen shows the player there";
}

// The light's last turn burns before sight is recomputed. From x 21, vision 3 alone reaches x 24;
// with the radius of 2 still counted it would reach x 26, so seeing x 25 would mean the two parts
// had changed places.
TEST_F(Movement, ALightGoingOutNarrowsTheViewOfThatStep) {
    player.lightSlot.props[word::light::turnsLeft] = 1;
    player.lightSlot.props[word::light::lightRadius] = 2;
    moveTo(21, 20);
    EXPECT_EQ(player.lightSlot.props[word::light::lightRadius], 0);
    EXPECT_EQ(level.seen[cellIndex(24, 20)], 1) << "vision 3 still reaches";
    EXPECT_EQ(level.seen[cellIndex(25, 20)], 0) << "the light's 2 more no longer do";
}

// Stepping into water passes 4 instead of 0 to the noise formula, which gives 14.0 where plain
// floor gives 10.0.
TEST_F(Movement, WaterIsLoud) {
    tile(20, 21) = TileCode::Water;
    moveTo(20, 21);
    EXPECT_EQ(player.y, 21);
    EXPECT_EQ(noiseAt(20, 21), noiseStrength(4));
    EXPECT_EQ(noiseAt(20, 21), 14.0);
    EXPECT_EQ(screenRow(59).substr(70, 8), " (Water)") << "the new screen tells where the player stands";
}

TEST_F(Movement, WalkingIntoADoorOpensItAndStandsInTheDoorway) {
    struct Case {
        std::int32_t closed, open;
    };
    for (const Case c :
         {Case{TileCode::DoorClosedEW, TileCode::DoorOpenEW}, Case{TileCode::DoorClosedNS, TileCode::DoorOpenNS}}) {
        SCOPED_TRACE(c.closed);
        // The first case leaves the player in the doorway, so the position is set again to make
        // the second move start beside the door.
        player.x = 20;
        player.y = 20;
        tile(21, 20) = c.closed;
        level.traps[cellIndex(21, 20)] = {0, 1, 0, 5, 1};  // armed, but the doorway springs nothing
        // The light is not refilled between the two cases: it goes from 50 to 49, then from 49 to
        // 48, hence the comparison with the value just before the move.
        const int light = turnsLeft();
        moveTo(21, 20);
        EXPECT_EQ(tile(21, 20), c.open);
        EXPECT_EQ(player.x, 21);
        EXPECT_EQ(noiseAt(21, 20), noiseStrength(4));
        EXPECT_EQ(turnsLeft(), light - 1);
        EXPECT_EQ(level.traps[cellIndex(21, 20)].found, 0);
        EXPECT_EQ(player.hitPoints, 30);
    }
}

// A refused step leaves noise, light and monsters alone, yet still gets its regeneration roll. As
// nothing burns, the light stays at 50 through all the cases.
TEST_F(Movement, RefusedStepsPassNoTurn) {
    struct Case {
        const char* what;
        std::int32_t tile;
        std::int32_t locked;
        const char* message;
    };
    const Case cases[] = {
        {"locked door", TileCode::DoorClosedEW, 1, "Door is locked."},
        {"locked door", TileCode::DoorClosedNS, 1, "Door is locked."},
        {"wall", TileCode::Wall, 0, ""},
        {"secret wall", TileCode::SecretWall, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearMessageHistory();
        tile(20, 19) = c.tile;
        // Written even when it is 0, so the lock of the door cases does not linger on the cell
        // once it becomes a wall.
        level.doors[cellIndex(20, 19)].locked = c.locked;
        placeMonster(2, 30, 30).scanned = 1;
        const std::uint32_t seed = 99;
        seedRandom(seed);
        moveTo(20, 19);
        EXPECT_EQ(tile(20, 19), c.tile);
        EXPECT_EQ(player.x, 20);
        EXPECT_EQ(player.y, 20);
        EXPECT_EQ(messageHistory()[0], c.message);
        EXPECT_TRUE(silentNoiseField());
        EXPECT_EQ(turnsLeft(), 50);
        EXPECT_EQ(monsterSlot(2).scanned, 1);
        EXPECT_EQ((Position{monsterSlot(2).x, monsterSlot(2).y}), (Position{30, 30})) << "the monster did not act";
        // The only draw is the regeneration roll (recovery 0: no amount drawn).
        const int next = randomK();
        seedRandom(seed);
        randomK();
        EXPECT_EQ(next, randomK());
    }
}

TEST_F(Movement, RegenerationFollowsEveryAttemptButNeverPassesTheMaximum) {
    player.recovery = 100;
    tile(20, 19) = TileCode::Wall;
    player.hitPoints = 1;
    int bumps = 0;
    while (player.hitPoints < 30) {
        const int before = player.hitPoints;
        moveTo(20, 19);
        EXPECT_GE(player.hitPoints - before, 1);
        EXPECT_LE(player.hitPoints - before, 10);
        // Going from 1 to 30 takes 29 points, so at the smallest gain of 1 it takes 29 bumps. A
        // 30th means that regeneration fell short, and the assertion then also ends the loop.
        ASSERT_LT(++bumps, 30);
    }
    for (int i = 0; i < 20; ++i) moveTo(20, 19);
    EXPECT_EQ(player.hitPoints, 30);

    // Starting from 10, a gain of at most 10 stays well under the maximum of 30, so the cap cannot
    // hide it.
    player.hitPoints = 10;
    moveTo(21, 20);
    EXPECT_GT(player.hitPoints, 10) << "after an ordinary step";
    player.hitPoints = 10;
    tile(22, 20) = TileCode::DoorClosedEW;
    level.doors[cellIndex(22, 20)].locked = 1;
    moveTo(22, 20);
    EXPECT_GT(player.hitPoints, 10) << "after a locked door";

    player.hitPoints = 10;
    tile(22, 21) = TileCode::DoorClosedNS;
    player.x = 21;
    player.y = 21;
    moveTo(22, 21);
    EXPECT_EQ(player.x, 22);
    EXPECT_GT(player.hitPoints, 10) << "after opening a door";

    player.recovery = 0;
    player.hitPoints = 10;
    moveTo(21, 21);
    EXPECT_EQ(player.hitPoints, 10);
}

TEST_F(Movement, TheStatusLineShowsTheHitPointsRegainedByTheStep) {
    player.recovery = 100;
    tile(20, 19) = TileCode::Wall;
    tile(22, 20) = TileCode::DoorClosedEW;
    level.doors[cellIndex(22, 20)].locked = 1;
    tile(21, 21) = TileCode::DoorClosedNS;
    struct Attempt {
        const char* what;
        Position target, standing;
    };
    // The attempts follow on from one another: where the player stands after one is where the next
    // begins, so their order cannot be changed freely.
    const Attempt attempts[] = {{"a wall bump", {20, 19}, {20, 20}},
                                {"a step", {21, 20}, {21, 20}},
                                {"a locked door", {22, 20}, {21, 20}},
                                {"opening a door", {21, 21}, {21, 21}}};
    for (const auto& [what, target, standing] : attempts) {
        SCOPED_TRACE(what);
        // After the roll the hit points lie between 11 and 20. A status line drawn before it would
        // still say 10 and fail the search below.
        player.hitPoints = 10;
        moveTo(target.x, target.y);
        EXPECT_EQ((Position{player.x, player.y}), standing);
        ASSERT_GT(player.hitPoints, 10);
        EXPECT_NE(screenRow(59).find("HP: " + std::to_string(player.hitPoints) + "/30"), std::string::npos)
            << screenRow(59);
    }
}

// The monsters and the regeneration come after the step's redraw; the player's
// glyph is drawn again with the status rows, so its colour tells the same hit points.
TEST_F(Movement, ThePlayersColourFollowsTheHitPointsRegainedByTheStep) {
    player.recovery = 100;
    tile(20, 19) = TileCode::Wall;
    level.floorItems[cellIndex(21, 20)] = made(ItemCategory::Supply, 102, "Bottle of ale", {});
    struct Attempt {
        const char* what;
        Position target;
        std::int32_t hitPoints;
        std::uint32_t before, after;
    };
    // From 22, any gain of 1 to 10 ends between 23 and the maximum of 30, all green, so the new
    // colour is certain. From 15 the result lies between 16 and 25, which may be yellow or green;
    // the 0 therefore asks only that the red is gone.
    const Attempt attempts[] = {{"a wall bump, yellow to green", {20, 19}, 22, 0xFFFF00, 0x00FF00},
                                {"a step onto an item, yellow to green", {21, 20}, 22, 0xFFFF00, 0x00FF00},
                                {"a wall bump, red to no longer red", {21, 19}, 15, 0xFF0000, 0}};
    tile(21, 19) = TileCode::Wall;
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        clearMessageHistory();
        player.hitPoints = a.hitPoints;
        renderScreen();
        // Reads the player's position at each call, so the same expression finds the glyph before
        // and after a step.
        const auto glyph = [] { return screenCell(player.y - viewTop(player.y) + 1, player.x + 1); };
        ASSERT_EQ(glyph().fg, a.before);
        moveTo(a.target.x, a.target.y);
        ASSERT_GT(player.hitPoints, a.hitPoints);
        EXPECT_EQ(glyph().glyph, kPlayerGlyph);
        EXPECT_EQ(glyph().fg, playerColor(player.hitPoints, player.maxHitPoints));
        if (a.after != 0) {
            EXPECT_EQ(glyph().fg, a.after);
        }
        EXPECT_NE(glyph().fg, a.before);
        EXPECT_NE(screenRow(59).find("HP: " + std::to_string(player.hitPoints) + "/30"), std::string::npos);
    }
    // The item under the player was announced by the step's own redraw, and only then.
    clearMessageHistory();
    // Back to the cell west of the item, so that the next move steps onto it afresh.
    player.x = 20;
    player.hitPoints = 22;
    moveTo(21, 20);
    EXPECT_EQ(messageHistory()[0], "Bottle of ale");
    EXPECT_EQ(messageHistory()[1], "");
}

TEST_F(Movement, RegenerationLowersToTheMaximumWithoutOverflow) {
    player.recovery = 100;
    tile(20, 19) = TileCode::Wall;
    struct Case {
        std::int32_t hitPoints, maxHitPoints, lowest, highest;
    };
    // Values only a save file brings: above the maximum, at the ends of int32.
    const Case cases[] = {
        {45, 30, 30, 30},
        {2'147'483'647, 2'147'483'647, 2'147'483'647, 2'147'483'647},
        {2'147'483'640, 2'147'483'647, 2'147'483'641, 2'147'483'647},
        {-2'147'483'647 - 1, -5, -2'147'483'647, -2'147'483'638},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        player.hitPoints = c.hitPoints;
        player.maxHitPoints = c.maxHitPoints;
        moveTo(20, 19);
        EXPECT_GE(player.hitPoints, c.lowest);
        EXPECT_LE(player.hitPoints, c.highest);
    }
}

TEST_F(Movement, AStepIsItsPartsInTheirOrder) {
    // Deep down, with slots free and monsters that roll every turn, so that
    // each part draws random numbers: the same draws in the same order leave
    // the same records and the same next number.
    level.levelNumber = 25;
    player.recovery = 60;
    player.hitPoints = 20;
    for (int s = 1; s <= 4; ++s) {
        Monster& m = placeMonster(s, 22 + s, 24);
        m.vision = 10;
        m.attackRange = 1;
        m.maxHitPoints = 40;
        m.hitPoints = 10;
        m.fleeChance = 50;
        m.regenChance = 50;
        m.scanned = 1;
    }
    tile(21, 21) = TileCode::DoorClosedEW;
    struct Case {
        const char* what;
        Position to;
        bool door;
    };
    for (const Case c : {Case{"floor", {21, 20}, false}, Case{"door", {21, 21}, true}}) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(seed);
            // The snapshots let one starting state serve twice: first for moveTo, then for the
            // same step made by hand.
            const auto levelBefore = std::make_unique<Level>(level);
            const Player playerBefore = player;
            seedRandom(seed);
            moveTo(c.to.x, c.to.y);
            const auto levelAfter = std::make_unique<Level>(level);
            const Player playerAfter = player;
            const int next = randomK();

            level = *levelBefore;
            player = playerBefore;
            seedRandom(seed);
            // The marks are cleared, the door opened and the player moved before any part runs,
            // since noise, view and monsters all work from the new position.
            for (int s = 1; s <= kMonsterSlots; ++s) monsterSlot(s).scanned = 0;
            if (c.door) tile(c.to.x, c.to.y) = TileCode::DoorOpenEW;
            player.x = c.to.x;
            player.y = c.to.y;
            makeNoise(c.to.x, c.to.y, noiseStrength(c.door ? 4 : 0));
            burnLight();
            refreshView();
            if (!c.door) triggerTrap();
            wanderingMonsterCheck();
            runMonsterTurns();
            // The amount is drawn only after the chance succeeds. Drawing it regardless would
            // shift the sequence, and the number compared at the end would differ.
            if (percentChance(player.recovery)) {
                player.hitPoints = std::min(player.hitPoints + randomRange(1, 10), player.maxHitPoints);
            }
            EXPECT_EQ(std::memcmp(&level, levelAfter.get(), sizeof(Level)), 0);
            EXPECT_EQ(std::memcmp(&player, &playerAfter, sizeof(Player)), 0);
            EXPECT_EQ(randomK(), next);
            // Puts back the closed door and the old position, so that every seed and both cases
            // start alike.
            level = *levelBefore;
            player = playerBefore;
        }
    }
}

TEST_F(Movement, WalkingIntoAMonsterAttacksAndNothingElse) {
    struct Case {
        const char* what;
        std::int32_t rightCategory, rightType;
        std::int32_t leftCategory, leftType;
        bool attacks;
    };
    // The right hand decides when it holds a weapon: a sword there strikes despite a crossbow in
    // the left. With the right hand empty or holding a shield, a launcher in the left counts, and
    // without ammunition the attack ends in a message.
    const Case cases[] = {
        {"empty hands", 0, 0, 0, 0, true},
        {"sword", ItemCategory::Weapon, 610, 0, 0, true},
        {"long bow without arrows", ItemCategory::Weapon, 645, 0, 0, false},
        {"sword right, crossbow left", ItemCategory::Weapon, 610, ItemCategory::Weapon, 648, true},
        {"crossbow left only", 0, 0, ItemCategory::Weapon, 648, false},
        {"shield right, sling left", ItemCategory::Shield, 801, ItemCategory::Weapon, 642, false},
    };
    // With recovery 100 a regeneration roll would be sure to add hit points, so a value still at 5
    // shows that none was made.
    player.recovery = 100;
    player.hitPoints = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearMessageHistory();
        // Noise from an earlier blow would otherwise remain and spoil the silence expected of a
        // launcher without ammunition.
        std::fill(std::begin(level.noise), std::end(level.noise), 0.0);
        player.rightHand = Item{};
        player.rightHand.category = c.rightCategory;
        player.rightHand.typeId = c.rightType;
        player.leftHand = Item{};
        player.leftHand.category = c.leftCategory;
        player.leftHand.typeId = c.leftType;
        Monster& m = placeMonster(7, 21, 20);
        m.scanned = 1;
        m.maxHitPoints = m.hitPoints = 1000;
        moveTo(21, 20);
        if (c.attacks) {
            const std::string& blow = messageHistory()[0];
            EXPECT_TRUE(blow.starts_with("You hit the Kraken for ") || blow == "You missed the Kraken.") << blow;
            EXPECT_FALSE(silentNoiseField()) << "a blow is heard";
        } else {
            EXPECT_EQ(messageHistory()[0], "No ammo for weapon.");
            EXPECT_TRUE(silentNoiseField());
            EXPECT_EQ(monsterSlot(7).scanned, 1) << "the monster did not act";
        }
        EXPECT_EQ(player.x, 20);
        EXPECT_EQ(player.hitPoints, 5) << "no regeneration roll after an attack";
        EXPECT_EQ(turnsLeft(), 50);
    }
}

// Tests both sides of each edge, 641 against 642 and 649 against 650. Type 4645 ends in the digits
// of a bow, 645, but must not pass for one.
TEST_F(Movement, LaunchersAreTheSlingTheBowsAndTheCrossbows) {
    for (const auto& [type, launcher] : {std::pair{641, 0}, {642, 1}, {646, 1}, {649, 1}, {650, 0}, {4645, 0}}) {
        EXPECT_EQ(isLauncher(type), launcher) << type;
    }
}

TEST_F(Movement, TheDirectionKeysWalk) {
    // The walk is cumulative, each target being one cell from the one before: Home leads from (20,
    // 20) to (19, 19), PgUp from there to (20, 18). The last key returns to the start.
    const std::pair<std::string, Position> steps[] = {
        {std::string(key::Up), {20, 19}},   {std::string(key::Down), {20, 20}}, {std::string(key::Right), {21, 20}},
        {std::string(key::Left), {20, 20}}, {std::string(key::Home), {19, 19}}, {std::string(key::PgUp), {20, 18}},
        {std::string(key::End), {19, 19}},  {std::string(key::PgDn), {20, 20}},
    };
    for (const auto& [k, where] : steps) {
        dispatchCommand(k);
        EXPECT_EQ((Position{player.x, player.y}), where);
    }
}
