/*
 * Drives aiming, missile fire and wand zaps through scripted keys and checks what the player would
 * see and what it costs. A ScreenWatcher feeds the keys and records cursor brackets, frames and
 * flight positions; each test then compares those records with the message history, hit points,
 * charges and ammunition. Keys must be queued before the call that reads them, and the number left
 * over shows how many were consumed. Where a hit or miss matters, the generator is seeded so that
 * the coming rolls are known. A distant wandering Orc serves as a clock for monster phases.
 */
#include "actions/targeting.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actions/melee.h"
#include "catalog/item_catalog.h"
#include "display/messages.h"
#include "display/sight.h"
#include "items/underfoot.h"
#include "screen_watcher.h"
#include "shell/command_loop.h"
#include "state/monster.h"
#include "test_support.h"

namespace {

// Defence of the placed Orcs and therefore the size of the to-hit roll in the seeds: the pair
// {kDefense, 15} asks for a roll of 15 out of 60.
constexpr int kDefense = 60;
// Stays the newest message when a target was confirmed but nothing was struck or cancelled, so
// comparing against it proves that no later message followed the prompt.
constexpr std::string_view kAimPrompt = "Move cursor to target, press enter or esc.";

// The type id decides which ammunition fits, independently of the skill word. Base damage is 5,
// the amount a plain hit reports.
Item launcher(int typeId, int skill) {
    return made(ItemCategory::Weapon, typeId, "Launcher",
                {{word::weapon::evaluated, 1}, {word::weapon::damage, 5}, {word::weapon::skill, skill}});
}

Item ammunition(int typeId, int count) {
    return made(ItemCategory::Ammunition, typeId, "Ammunition", {{word::ammunition::count, count}});
}

// Charges and evaluated are parameters because either can stop a zap. Damage is dealt as given,
// without a roll, and a difficulty of 0 stands for a wand that has not been given one yet.
Item wand(int charges, int evaluated, int damage, int difficulty) {
    return made(ItemCategory::Wand, 501, "Wand",
                {{word::wand::evaluated, evaluated},
                 {word::wand::charges, charges},
                 {word::wand::damage, damage},
                 {word::wand::difficulty, difficulty}});
}

// Puts the player at (20, 20) on open ground with round skill values, so that each to-hit sum in
// the tests can be worked out by hand.
class Targeting : public GameTest {
protected:
    // The base setup runs first, so the values written here are the last ones set before a test
    // body starts.
    void SetUp() override {
        GameTest::SetUp();
        installBackend(&watcher);
        openMap(1, 1, 78, 78);
        level.levelNumber = 1;
        player.x = 20;
        player.y = 20;
        // Sight radius: an Orc at (20, 26) is six cells away and therefore out of view, while one
        // three cells away is visible.
        player.vision = 5;
        player.maxHitPoints = player.hitPoints = 50;
        // A shot counts a tenth of this, so 30 adds 3 to the to-hit sum.
        player.bow = 30;
        player.crossbow = 40;
        // A wand blow counts this in full: 50 + 2 + 3 = 55. The check whether the wand works at
        // all counts a tenth of it.
        player.useMagicItem = 50;
        player.toHitMod = 2;
        player.magicAttackMod = 3;
    }

    // An Orc that never sees the player, so it never strikes back.
    static Monster& placeOrc(int slot, int x, int y, int hitPoints = 1000) {
        Monster& m = monsterSlot(slot);
        // Table-driven tests reuse the same slot for case after case, so leftovers such as the
        // scanned mark must go before new values are set.
        clearMonster(m);
        m.typeId = 2041;
        m.x = x;
        m.y = y;
        // The default of 1000 keeps the Orc alive through any blow in these tests, so damage can
        // be read as 1000 minus what is left.
        m.maxHitPoints = m.hitPoints = hitPoints;
        m.defenseMod = kDefense;
        // The phase clock depends on this heading, because it reads elapsed phases from the growth
        // of y.
        m.heading = Direction::South;
        return m;
    }

    // Beside the player, walled in on every other side: it stays put through the monster phases.
    static Monster& placeBoxedOrc() {
        // The 3x3 block is centred on the Orc's cell (21, 20) and includes the player's cell.
        // Leaving those two open turns the other seven cells into wall.
        for (int x = 20; x <= 22; ++x)
            for (int y = 19; y <= 21; ++y)
                if (Position{x, y} != Position{20, 20} && Position{x, y} != Position{21, 20})
                    level.tiles[cellIndex(x, y)] = TileCode::Wall;
        return placeOrc(1, 21, 20);
    }

    // Far off and unaware: it wanders one step south in every monster phase.
    static Monster& placeWanderer() { return placeOrc(9, 60, 10); }
    // Reads the clock set by placeWanderer: a y of 12 means two phases. Placing the wanderer again
    // puts it back at y 10 and so restarts the count, which loops do for each case.
    static int monsterPhases() { return monsterSlot(9).y - 10; }

    void press(std::initializer_list<std::string_view> keyTexts) {
        for (const std::string_view k : keyTexts) watcher.pushKey(k);
    }

    // SetUp hands out the address of this object, so it has to be a member that lives as long as
    // the test, not a local of SetUp.
    ScreenWatcher watcher;
};

}  // namespace

// Separates the chosen target from the cursor drawn for it: the target may run past the map, while
// the brackets stop at the edge of the view.
TEST_F(Targeting, TheCursorMovesWithTheTargetAndStopsAtTheViewEdges) {
    struct Step {
        int row, left, right;
    };
    struct Case {
        const char* what;
        Position player;
        std::vector<std::string_view> keys;
        Position target;
        // One entry per key, the closing Enter included, because the cursor is recorded while each
        // key is awaited. The first entry thus shows the starting position before any move.
        std::vector<Step> cursor;  // at each key awaited
    };
    // Away from the edges, target (x, y) has its brackets on row y + 1, columns x and x + 2: (20,
    // 20) gives {21, 20, 22}. At the right edge the second bracket would fall on column 81 and is
    // recorded as 0. Near the bottom the view has scrolled, so y 78 is on row 43, and y 79, 80 and
    // 81 share row 44. In the first case the eight moves cancel out, ending where they began.
    const Case cases[] = {
        {"every direction",
         {20, 20},
         {key::Right, key::Down, key::PgDn, key::Home, key::End, key::PgUp, key::Left, key::Up, key::Enter},
         {20, 20},
         {{21, 20, 22},
          {21, 21, 23},
          {22, 21, 23},
          {23, 22, 24},
          {22, 21, 23},
          {23, 20, 22},
          {22, 21, 23},
          {22, 20, 22},
          {21, 20, 22}}},
        {"other keys are ignored",
         {20, 20},
         {"x", "5", key::Insert, key::Enter},
         {20, 20},
         {{21, 20, 22}, {21, 20, 22}, {21, 20, 22}, {21, 20, 22}}},
        {"the left edge",
         {1, 20},
         {key::Left, key::Left, key::Home, key::Enter},
         {-2, 19},
         {{21, 1, 3}, {21, 0, 2}, {21, 0, 2}, {20, 0, 2}}},
        {"the right edge",
         {78, 20},
         {key::Right, key::Right, key::Enter},
         {80, 20},
         {{21, 78, 80}, {21, 79, 0}, {21, 79, 0}}},
        {"the top",
         {20, 1},
         {key::Up, key::Up, key::PgUp, key::Enter},
         {21, -2},
         {{2, 20, 22}, {1, 20, 22}, {1, 20, 22}, {1, 21, 23}}},
        {"the bottom of the view",
         {20, 78},
         {key::Down, key::Down, key::End, key::Enter},
         {19, 81},
         {{43, 20, 22}, {44, 20, 22}, {44, 20, 22}, {44, 19, 21}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.x = c.player.x;
        player.y = c.player.y;
        // The watcher keeps collecting across calls, so old records would spoil the size check
        // below.
        watcher.cursors.clear();
        for (const std::string_view k : c.keys) watcher.pushKey(k);
        renderScreen();
        EXPECT_EQ(chooseTarget(), c.target);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same counter.
        ASSERT_EQ(watcher.cursors.size(), c.cursor.size());
        for (std::size_t i = 0; i < c.cursor.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(watcher.cursors[i].row, c.cursor[i].row);
            EXPECT_EQ(watcher.cursors[i].leftBracket, c.cursor[i].left);
            EXPECT_EQ(watcher.cursors[i].rightBracket, c.cursor[i].right);
        }
        for (int row = 1; row <= 44; ++row) {
            EXPECT_EQ(screenRow(row).find_first_of("[]"), std::string::npos) << "the view is redrawn at the end";
        }
    }
}

TEST_F(Targeting, EscapeCancels) {
    press({key::Right, key::Esc});
    // The extra parentheses keep the comma inside the braces from being taken as a macro argument
    // separator.
    EXPECT_EQ(chooseTarget(), (Position{-1, -1}));
    // Index 0 is the newest message; higher indexes go back in time.
    EXPECT_EQ(messageHistory()[0], "Target cancelled.");
}

// Stacks are searched from slot 0 upward. With one arrow in slot 3 and 20 in slot 8, the first
// shot empties slot 3 and the second takes slot 8 from 20 to 19.
TEST_F(Targeting, AmmunitionComesFromTheFirstMatchingStack) {
    player.inventory[1] = ammunition(71, 4);  // bolts
    player.inventory[3] = ammunition(72, 1);  // the first arrows
    player.inventory[8] = ammunition(72, 20);
    player.inventory[26] = ammunition(73, 2);  // the last record counts too
    EXPECT_EQ(hasAmmo(645), 1);
    EXPECT_EQ(hasAmmo(648), 1);
    EXPECT_EQ(hasAmmo(642), 1);
    EXPECT_EQ(hasAmmo(641), 0) << "no launcher";
    useAmmo(645);
    EXPECT_EQ(player.inventory[3].category, ItemCategory::Empty) << "the last missile empties its slot";
    EXPECT_EQ(player.inventory[8].props[word::ammunition::count], 20);
    useAmmo(645);
    EXPECT_EQ(player.inventory[8].props[word::ammunition::count], 19);
    // Types 648 and 649 share the bolts of type 71, so this shot takes slot 1 from 4 to 3 and
    // leaves the arrows alone.
    useAmmo(649);
    EXPECT_EQ(player.inventory[1].props[word::ammunition::count], 3);
    // Two shots use up the stack of two in slot 26, showing that the search reaches the last
    // record and that it too is emptied at zero.
    useAmmo(642);
    useAmmo(642);
    EXPECT_EQ(player.inventory[26].category, ItemCategory::Empty);
    EXPECT_EQ(hasAmmo(642), 0);
    useAmmo(642);  // nothing left: nothing happens
    useAmmo(600);
    EXPECT_EQ(player.inventory[8].props[word::ammunition::count], 19);
}

// The right hand is tried first, and the left fires only when the right has no launcher with
// matching ammunition. One call fires one missile and costs one monster phase.
TEST_F(Targeting, WhichHandFires) {
    struct Case {
        const char* what;
        Item right, left;
        std::vector<Item> pack;
        int arrowsLeft, boltsLeft;  // -1: the stack is not in the pack
        bool fires;
    };
    const Item bow = launcher(645, WeaponSkill::Bow), crossbow = launcher(648, WeaponSkill::Crossbow);
    const Item sling = launcher(642, WeaponSkill::Bow);
    // In the third case the right crossbow has no bolts, so the left bow takes an arrow, 5 to 4.
    // In the fourth both could fire, yet only the bolts drop. The shield case reuses type id 645
    // to show that the category must be Weapon as well.
    const Case cases[] = {
        {"bow with arrows", bow, {}, {ammunition(72, 5)}, 4, -1, true},
        {"sling with only arrows", sling, {}, {ammunition(72, 5)}, 5, -1, false},
        {"left bow, right crossbow without bolts", crossbow, bow, {ammunition(72, 5)}, 4, -1, true},
        {"both loaded: the right one fires", crossbow, bow, {ammunition(72, 5), ammunition(71, 5)}, 5, 4, true},
        {"a sword and arrows", made(ItemCategory::Weapon, 610, "Sword", {}), {}, {ammunition(72, 5)}, 5, -1, false},
        {"bow in a shield's place",
         made(ItemCategory::Shield, 645, "Shield", {}),
         {},
         {ammunition(72, 5)},
         5,
         -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.rightHand = c.right;
        player.leftHand = c.left;
        // Packs differ in length, so a longer one from the previous case would otherwise leave a
        // stack behind.
        for (Item& slot : player.inventory) clearItem(slot);
        for (std::size_t i = 0; i < c.pack.size(); ++i) player.inventory[i] = c.pack[i];
        placeOrc(1, 22, 20);
        placeWanderer();
        clearMessageHistory();
        watcher.cursors.clear();
        // Keys only where a target is asked for: another read would find the script used up.
        if (c.fires) press({key::Right, key::Right, key::Enter});
        fireMissile();
        // Returns the count of the first matching stack, or -1 when there is none, which keeps an
        // absent stack apart from one with a count of zero.
        const auto countOf = [](int typeId) {
            for (const Item& item : player.inventory)
                if (item.category == ItemCategory::Ammunition && item.typeId == typeId)
                    return item.props[word::ammunition::count];
            return -1;
        };
        EXPECT_EQ(countOf(72), c.arrowsLeft);
        EXPECT_EQ(countOf(71), c.boltsLeft);
        if (c.fires) {
            // Three keys awaited means one round of aiming, even when both hands hold a loaded
            // launcher.
            EXPECT_EQ(watcher.cursors.size(), 3u);
            EXPECT_EQ(monsterPhases(), 1);
        } else {
            EXPECT_EQ(messageHistory()[0], "Not holding a projectile weapon or no ammo.");
            EXPECT_TRUE(watcher.cursors.empty()) << "no target is asked for";
            EXPECT_EQ(monsterPhases(), 0);
        }
    }
}

TEST_F(Targeting, AShotStrikesThenFliesThenKills) {
    player.rightHand = launcher(645, WeaponSkill::Bow);
    player.inventory[0] = ammunition(72, 3);
    player.leftHand = made(ItemCategory::Shield, 802, "Shield", {{word::shield::armorClass, 4}});
    Monster& m = placeOrc(1, 23, 20, 5);
    // Hit points of 5 equal the launcher's damage, so one hit just kills. The maximum is raised to
    // 70 to show that experience follows the maximum and not what was left.
    m.maxHitPoints = 70;
    m.scanned = 1;
    // To-hit: scan 10, bow 3, toHitMod 2 = 15; the shield bash finds no target.
    seedRandom(seedForDraws({{kDefense, 15}}));
    press({key::Right, key::Right, key::Right, key::Enter});
    fireMissile();
    // One frame for each cell of the flight, from the shooter's own cell up to the one before the
    // target at (23, 20).
    ASSERT_EQ(watcher.frames.size(), 3u);
    EXPECT_EQ(watcher.frames[0].newestMessage, "You hit the Orc for 5 pts damage.")
        << "the strike's message comes first";
    EXPECT_EQ(watcher.flight(), (std::vector<Position>{{20, 20}, {21, 20}, {22, 20}}));
    EXPECT_EQ(messageHistory()[0], "You killed the Orc.");
    EXPECT_FALSE(isLive(monsterSlot(1)));
    EXPECT_EQ(player.experience, 70);
    EXPECT_EQ(player.inventory[0].props[word::ammunition::count], 2);
    EXPECT_EQ(level.noise[cellIndex(20, 20)], 12.0);

    Monster& tougher = placeOrc(1, 23, 20);
    tougher.scanned = 1;
    seedRandom(seedForDraws({{kDefense, 16}, {kDefense, 1}}));
    press({key::Right, key::Right, key::Right, key::Enter});
    fireMissile();
    EXPECT_EQ(messageHistory()[1], "You missed the Orc.");
    EXPECT_EQ(messageHistory()[0], "You bash the Orc for 4 pts damage.") << "shield blows follow a shot";
    EXPECT_EQ(player.inventory[0].props[word::ammunition::count], 1) << "a miss spends its missile too";
}

TEST_F(Targeting, OnlyAMonsterInSightCanBeShot) {
    player.rightHand = launcher(645, WeaponSkill::Bow);
    player.inventory[0] = ammunition(72, 3);
    struct Case {
        const char* what;
        Position monster;
        std::vector<std::string_view> keys;
    };
    // Each case removes one condition for a shot: another cell than one's own, a clear line, a
    // distance within the vision of 5, a monster on the cell, a confirmed target. In the last case
    // the Orc stands in plain view, so Esc alone spares it.
    const Case cases[] = {
        {"the player's own cell", {30, 30}, {key::Enter}},
        {"behind a wall", {23, 20}, {key::Right, key::Right, key::Right, key::Enter}},
        {"beyond the sight radius",
         {20, 26},
         {key::Down, key::Down, key::Down, key::Down, key::Down, key::Down, key::Enter}},
        {"an empty cell", {30, 30}, {key::Right, key::Enter}},
        {"cancelled", {21, 20}, {key::Right, key::Esc}},
    };
    level.tiles[cellIndex(22, 20)] = TileCode::Wall;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeOrc(1, c.monster.x, c.monster.y);
        placeWanderer();
        for (const std::string_view k : c.keys) watcher.pushKey(k);
        fireMissile();
        // Having no keys left proves that aiming took place and that the shot was refused
        // afterwards.
        EXPECT_EQ(watcher.pendingKeys(), 0u);
        EXPECT_EQ(monsterSlot(1).hitPoints, 1000);
        EXPECT_EQ(player.inventory[0].props[word::ammunition::count], 3) << "no missile spent";
        EXPECT_EQ(monsterPhases(), 0) << "no time passes";
    }
}

// Right wand first, then left, each with its own target and its own monster phase. The damages 6
// and -4 leave the Orc at 1000 - 6 + 4 = 998.
TEST_F(Targeting, TwoWandsGiveTwoPromptsAndTwoMonsterPhases) {
    player.rightHand = wand(3, 1, 6, 1);
    player.leftHand = wand(1, 1, -4, 1);  // damage below 1 is applied as it is
    // The Orc must still stand at (21, 20) for the second aim, after the monsters have acted once.
    placeBoxedOrc();
    placeWanderer();
    // Each zap: the skill check against difficulty 1, then the blow's roll; the
    // wanderer's recovery roll between them.
    seedRandom(seedForDraws({{1, 1}, {kDefense, 55}, {100, 0}, {1, 1}, {kDefense, 1}}));
    // The trailing "x" is a marker: if exactly the four aiming keys are read, it is the one key
    // left.
    press({key::Right, key::Enter, key::Right, key::Enter, "x"});
    zapWand();
    EXPECT_EQ(watcher.pendingKeys(), 1u) << "two targets asked for";
    EXPECT_EQ(monsterPhases(), 2);
    EXPECT_EQ(player.rightHand.props[word::wand::charges], 2);
    EXPECT_EQ(player.leftHand.props[word::wand::charges], 0);
    EXPECT_EQ(monsterSlot(1).hitPoints, 1000 - 6 + 4);
    EXPECT_EQ(messageHistory()[0], "You hit the Orc for -4 pts damage.");
    for (int i = 0; i < kGridCells; ++i) ASSERT_EQ(level.noise[i], 0.0) << "a wand blow makes no noise";
}

TEST_F(Targeting, AWandBlowUsesTheWholeSkill) {
    player.rightHand = wand(3, 1, 6, 1);
    placeBoxedOrc();
    // The to-hit sum is 55, so a roll of 55 costs the Orc 6 hit points and 56 costs none. Both
    // zaps use the same wand, which goes from 3 charges to 1.
    for (const auto& [roll, lost] : {std::pair{55, 6}, {56, 0}}) {
        monsterSlot(1).hitPoints = 1000;
        seedRandom(seedForDraws({{1, 1}, {kDefense, roll}}));
        press({key::Right, key::Enter});
        zapWand();
        EXPECT_EQ(1000 - monsterSlot(1).hitPoints, lost) << "to-hit 2 + 50 + 3 against roll " << roll;
    }
    EXPECT_EQ(player.rightHand.props[word::wand::charges], 1) << "a miss spends its charge";
}

// The skill is 45 / 10 + 1 + 1 = 6.5, taken as 6. A roll of 6 out of difficulty 20 works and 7
// fails, which rules out rounding up.
TEST_F(Targeting, TheWandSkillCheck) {
    player.useMagicItem = 45;
    player.useMagicItemMod = 1;
    player.intelligenceMod = 1;  // 6.5 rounds to 6
    placeBoxedOrc();
    for (const auto& [roll, works] : {std::pair{6, true}, {7, false}}) {
        SCOPED_TRACE(roll);
        player.rightHand = wand(3, 1, 6, 20);
        placeWanderer();
        seedRandom(seedForDraws({{20, roll}, {kDefense, 1}}));
        press({key::Right, key::Enter});
        zapWand();
        // A failed check keeps the charge, unlike a blow that misses.
        EXPECT_EQ(player.rightHand.props[word::wand::charges], works ? 2 : 3);
        EXPECT_EQ(monsterPhases(), 1) << "the monsters act either way";
        if (!works) {
            EXPECT_EQ(messageHistory()[0], "Nothing happens.");
        }
    }
    // A wand that never had a difficulty gets one of the depth and keeps it.
    player.rightHand = wand(3, 1, 6, 0);
    press({key::Right, key::Enter});
    zapWand();
    // The fixture plays on level 1, where a difficulty lies between 1 and 4.
    EXPECT_GE(player.rightHand.props[word::wand::difficulty], 1);
    EXPECT_LE(player.rightHand.props[word::wand::difficulty], 4);
}

TEST_F(Targeting, WandsThatCannotBeZapped) {
    struct Case {
        const char* what;
        Item right, left;
        std::vector<std::string_view> keys;
        const char* message;
        int phases;
    };
    // Aiming a wand at nothing costs a phase, whereas a missile aimed at nothing costs none. In
    // the last case the right wand's -2 charges count as empty, yet the left one still asks for a
    // target, so its cancel message is the newest.
    const Case cases[] = {
        {"no wand", made(ItemCategory::Weapon, 610, "Sword", {}), {}, {}, "Not holding a wand.", 0},
        {"out of charges", {}, wand(0, 1, 6, 1), {}, "Wand out of charges.", 0},
        {"not evaluated", wand(3, 0, 6, 1), {}, {}, "Wand not evaluated.", 0},
        {"cancelled", wand(3, 1, 6, 1), {}, {key::Esc}, "Target cancelled.", 0},
        {"aimed at nothing: the monsters still act", wand(3, 1, 6, 1), {}, {key::Enter}, kAimPrompt.data(), 1},
        {"an empty wand, then a cancelled one",
         wand(-2, 1, 6, 1),
         wand(3, 1, 6, 1),
         {key::Esc},
         "Target cancelled.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.rightHand = c.right;
        player.leftHand = c.left;
        // An Orc with full hit points stands right beside the player, so a blow that should not
        // happen would show up in the last check.
        placeOrc(1, 21, 20);
        placeWanderer();
        clearMessageHistory();
        for (const std::string_view k : c.keys) watcher.pushKey(k);
        zapWand();
        EXPECT_EQ(watcher.pendingKeys(), 0u);
        EXPECT_EQ(messageHistory()[0], c.message);
        EXPECT_EQ(monsterPhases(), c.phases);
        EXPECT_EQ(monsterSlot(1).hitPoints, 1000);
    }
}

// Confirming at once targets the player's own cell, so "t" leaves the prompt as the newest
// message. Esc then gives "z" a different message, which keeps the two commands' results apart.
TEST_F(Targeting, TheFireAndZapKeys) {
    player.rightHand = launcher(645, WeaponSkill::Bow);
    player.inventory[0] = ammunition(72, 3);
    press({key::Enter});
    dispatchCommand("t");
    EXPECT_EQ(messageHistory()[0], kAimPrompt);
    player.rightHand = wand(3, 1, 6, 1);
    press({key::Esc});
    dispatchCommand("z");
    EXPECT_EQ(messageHistory()[0], "Target cancelled.");
    EXPECT_EQ(watcher.pendingKeys(), 0u);
}
