/*
 * Tests what a monster's attack does to the player, from the defence sum through to-hit, damage
 * and the drawn shot to a killing blow. An attack draws random numbers in a set order: a threat
 * roll when the damage is below one, then the awareness roll, then the defence roll.
 * seedForDraws() is given that order as pairs of range and value, so adding or reordering draws in
 * the attack code upsets the expected results. Sums round halves to the even neighbour, which is
 * why 12.5 gives 12 but 13.5 gives 14.
 */
#include "monsters/attacks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "actions/movement.h"
#include "display/messages.h"
#include "screen_watcher.h"
#include "state/monster.h"
#include "state/save_files.h"
#include "test_support.h"
#include "tools/scratch_directory.h"

namespace {

// Doubles as the range of the defence roll in rollDefense(), so the two agree only while nothing
// else adds to the player's defence.
constexpr int kDefense = 50;

class MonsterAttack : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        installBackend(&watcher);
        openMap(1, 1, 40, 40);
        level.levelNumber = 1;
        player.x = 20;
        player.y = 20;
        player.vision = 5;
        player.maxHitPoints = player.hitPoints = 50;
        player.defenseMod = kDefense;  // with no awareness, the defence is exactly this
    }

    // An Orc beside the player: to-hit round(4.5 + 1 + 2) + |-3| = 11, damage
    // round(|-2| + 6 + 3.5 + 1) = 12.
    static Monster& placeOrc(int x = 21, int y = 20) {
        // Slot 1 is reused and cleared, so one case's changes do not reach the next; the returned
        // reference is to the slot itself, for a test to adjust before the attack.
        Monster& m = monsterSlot(1);
        clearMonster(m);
        m.typeId = 2041;
        m.x = x;
        m.y = y;
        m.maxHitPoints = m.hitPoints = 30;
        m.dexterity = 45;
        m.dexterityMod = 1;
        m.toHitMod = 2;
        m.strength = 35;
        m.strengthMod = 1;
        m.weapon = made(ItemCategory::Weapon, 4009, "Sword",
                        {{word::weapon::toHitMod, -3}, {word::weapon::damage, 6}, {word::weapon::damageMod, -2}});
        // These count only once magical is set: to-hit 11 + 5 = 16 and damage 12 + 4 = 16.
        m.magicToHitMod = 5;
        m.magicDamageMod = 4;
        return m;
    }

    // The player's awareness roll, then the defence roll.
    static void rollDefense(int roll) { seedRandom(seedForDraws({{100, 0}, {kDefense, roll}})); }

    ScreenWatcher watcher;
};

// Armor and two shields whose every word differs, so each term shows in the sum.
class PlayerDefense : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        player.agility = 45;  // round(4.5 + 1 + 2) = 8
        player.agilityMod = 1;
        player.defenseMod = 2;
        player.magicDefenseMod = 3;
        player.armorMod = 1;
        player.dodging = 1;
        player.armor = made(ItemCategory::Armor, 702, "Leather Armor",
                            {{word::armor::evaluated, 1},
                             {word::armor::armorClass, 5},
                             {word::armor::defenseMod, 4},
                             {word::armor::defenseMagic, 6},
                             {word::armor::magicMod, 7}});
        // The shields' words at offsets 40, 44, 48: magic defence, defence, magic modifier.
        player.rightHand =
            made(ItemCategory::Shield, 802, "Small Shield",
                 {{word::shield::evaluated, 1}, {word::shield::armorClass, 2}, {2, 20}, {3, 30}, {4, 40}});
        // Not evaluated, so it adds just its class and armorMod, 3 + 1 = 4, to both sums; its
        // words in the hundreds would stand out if they were counted.
        player.leftHand =
            made(ItemCategory::Shield, 803, "Large Shield",
                 {{word::shield::evaluated, 0}, {word::shield::armorClass, 3}, {2, 200}, {3, 300}, {4, 400}});
    }
};

}  // namespace

TEST_F(PlayerDefense, EveryTermInItsPlace) {
    struct Case {
        const char* what;
        std::function<void()> change;
        int plain, magical;
    };
    // Plain: 8 + (5 + 1 + 4) + 10 + (2 + 1 + 30) + (3 + 1) = 65.
    // Magical: 8 + 3 + (5 + 1 + 4 + 6 + 7) + 10 + (2 + 1 + 30 + 20 + 40 + 3) + (3 + 1) = 144.
    const Case cases[] = {
        {"as worn", [] {}, 65, 144},
        {"unevaluated armor gives its class only", [] { player.armor.props[word::armor::evaluated] = 0; }, 61, 127},
        {"no dodging", [] { player.dodging = 0; }, 55, 134},
        {"unevaluated right shield", [] { player.rightHand.props[word::shield::evaluated] = 0; }, 35, 51},
        {"evaluated left shield", [] { player.leftHand.props[word::shield::evaluated] = 1; }, 365, 1047},
        {"no armor, whatever its words", [] { player.armor.category = 0; }, 55, 121},
        {"armorMod once per piece", [] { player.armorMod = 0; }, 62, 141},
        {"magicDefenseMod once, and again per evaluated shield", [] { player.magicDefenseMod = 0; }, 65, 138},
        {"armor carried in a hand is no shield", [] { player.rightHand.category = ItemCategory::Armor; }, 32, 48},
        {"cursed pieces lower it",
         [] {
             // Going from 5 to -5 takes 10 and from 3 to -3 takes 6, so 65 falls to 49 and 144 to
             // 128.
             player.armor.props[word::armor::armorClass] = -5;
             player.leftHand.props[word::shield::armorClass] = -3;
         },
         49, 128},
        {"at least 1", [] { player.defenseMod = -500; }, 1, 1},
        {"held at the int32 top",
         [] {
             // Two of these alone pass the top of int32, so the sum has to be held there instead
             // of wrapping to a negative number.
             player.agility = INT32_MAX;
             player.defenseMod = INT32_MAX;
             player.armorMod = INT32_MAX;
         },
         INT32_MAX, INT32_MAX},
    };
    const Player worn = player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player = worn;
        c.change();
        EXPECT_EQ(playerDefense(0), c.plain);
        EXPECT_EQ(playerDefense(1), c.magical);
    }
}

// The chance and the gain come from the same sum, a tenth of combatAwareness plus
// combatAwarenessMod, but the chance is rounded at once and the gain only together with the
// defence.
TEST_F(PlayerDefense, CombatAwarenessIsTheChanceAndTheGain) {
    player.combatAwareness = 1000;  // a certain chance, and 100 more
    EXPECT_EQ(playerDefense(0), 165);
    EXPECT_EQ(playerDefense(1), 244);

    // The gain is rounded with the sum it joins: round(1 + 2.5) is 4, not 1 + 2.
    player = Player{};
    player.agility = 10;
    player.combatAwareness = 25;  // a chance of round(2.5) = 2 percent
    struct Case {
        int roll, defense;
    };
    // The roll wins when it is no higher than the chance: 1 and 2 add 2.5 to the agility's 1,
    // while 3 leaves it at 1.
    for (const Case c : {Case{1, 4}, Case{2, 4}, Case{3, 1}}) {
        seedRandom(seedForDraws({{100, c.roll}}));
        EXPECT_EQ(playerDefense(0), c.defense) << "roll " << c.roll;
    }
    // Here the order of rounding shows: 1 + 3.5 = 4.5 goes to the even 4, while a gain rounded
    // first would give 1 + 4 = 5.
    player.combatAwarenessMod = 1;  // chance round(2.5 + 1) = 4, gain 3.5
    seedRandom(seedForDraws({{100, 4}}));
    EXPECT_EQ(playerDefense(0), 4) << "round(1 + 2.5 + 1)";
}

TEST_F(MonsterAttack, ToHitAndDamage) {
    struct Case {
        const char* what;
        std::function<void(Monster&)> change;
        int toHit, damage;
    };
    const Case cases[] = {
        {"dexterity, modifiers and the weapon's by absolute value", [](Monster&) {}, 11, 12},
        {"a blessed weapon helps as much",
         [](Monster& m) {
             m.weapon.props[word::weapon::toHitMod] = 3;
             m.weapon.props[word::weapon::damageMod] = 2;
         },
         11, 12},
        {"a magical monster adds its magic", [](Monster& m) { m.magical = 1; }, 16, 16},
        {"strength's tenth rounds with the sum", [](Monster& m) { m.strength = 45; }, 11, 14},
        {"no weapon: dexterity alone",
         [](Monster& m) {
             // Without a weapon, strength and the weapon's words drop out: to-hit is round(4.5 + 1
             // + 2) + 5 = 13 and the damage is the magic modifier alone.
             m.weapon.category = 0;
             m.magical = 1;
             m.magicDamageMod = 20;
         },
         13, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A hit needs a roll no higher than to-hit, so that number and the next one up mark the
        // exact edge: with 11, a roll of 11 hits and 12 misses.
        for (const int roll : {c.toHit, c.toHit + 1}) {
            player.hitPoints = 50;
            Monster& m = placeOrc();
            c.change(m);
            rollDefense(roll);
            clearMessageHistory();
            monsterAttack(m);
            const bool hit = roll == c.toHit;
            EXPECT_EQ(player.hitPoints, hit ? 50 - c.damage : 50) << "roll " << roll;
            EXPECT_EQ(messageHistory()[0], hit ? "The Orc hits for " + std::to_string(c.damage) + " pts damage."
                                               : std::string("The Orc missed."));
        }
    }
}

TEST_F(MonsterAttack, DamageBelowOneIsAThreatRoll) {
    struct Case {
        const char* what;
        int depth, exits, crown;
        int threat;
    };
    const Case cases[] = {
        {"level 1", 1, 0, 0, 4},
        {"level 10 left twice", 10, 2, 0, 42},
        {"with the crown", 3, 1, 1, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level.levelNumber = c.depth;
        levelExitsOf(c.depth) = c.exits;
        player.foundCrown = c.crown;
        // Enough for both blows of a case: with the crown they take 1 + 101 = 102, more than the
        // fixture's 50 would bear.
        player.hitPoints = 200;
        Monster& m = placeOrc();
        m.weapon.props[word::weapon::damage] = -20;  // round(2 - 20 + 3.5 + 1) = -14
        for (const int damage : {1, c.threat}) {
            // The threat roll stands first in the list because the damage is settled before the
            // player's awareness and defence are rolled.
            seedRandom(seedForDraws({{c.threat, damage}, {100, 0}, {kDefense, 1}}));
            const int before = player.hitPoints;
            monsterAttack(m);
            EXPECT_EQ(before - player.hitPoints, damage);
        }
    }
}

TEST_F(MonsterAttack, TheHitMessageHasOneSpace) {
    Monster& m = placeOrc();
    m.strength = 40;
    m.strengthMod = 0;
    m.weapon.props[word::weapon::damage] = 3;
    m.weapon.props[word::weapon::damageMod] = 0;
    rollDefense(1);
    monsterAttack(m);
    EXPECT_EQ(messageHistory()[0], "The Orc hits for 7 pts damage.");
}

TEST_F(MonsterAttack, AShotFliesBeforeItsMessageAndTheFlightChangesNothing) {
    struct Case {
        const char* what;
        Position monster;
        bool wall;
        std::vector<Position> flight;
    };
    const Case cases[] = {
        {"adjacent: no animation", {21, 21}, false, {}},
        {"three cells off", {23, 20}, false, {{23, 20}, {22, 20}, {21, 20}}},
        {"the flight stops at a wall", {23, 20}, true, {{23, 20}, {22, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for floor as well as wall, so no case inherits the tile of another. The wall cuts
        // the drawn flight short but not the blow, which still takes 12.
        level.tiles[cellIndex(21, 20)] = c.wall ? TileCode::Wall : TileCode::Floor;
        player.hitPoints = 50;
        clearMessageHistory();
        watcher.frames.clear();
        Monster& m = placeOrc(c.monster.x, c.monster.y);
        rollDefense(11);
        monsterAttack(m);
        EXPECT_EQ(watcher.flight(), c.flight);
        // The history was emptied above, so a frame with a message in it would mean the text was
        // posted before the shot had been drawn.
        for (const ScreenWatcher::Frame& f : watcher.frames) EXPECT_EQ(f.newestMessage, "");
        EXPECT_EQ(messageHistory()[0], "The Orc hits for 12 pts damage.");
        EXPECT_EQ(player.hitPoints, 38);
    }
}

TEST_F(MonsterAttack, HitPointsNeverWrap) {
    Monster& m = placeOrc();
    // Already far below zero: taking INT32_MAX from here would run past the bottom of int32, so
    // the result has to stop at INT32_MIN.
    player.hitPoints = INT32_MIN + 10;
    rollDefense(1);
    EXPECT_TRUE(monsterStrike(m, 1, INT32_MAX));
    EXPECT_EQ(player.hitPoints, INT32_MIN);
}

namespace {

// A saved game on a trap-free floor; the player steps next to an Orc whose
// blow cannot miss and deals exactly 12.
class DeathByMonster : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 40, 40);
        level.levelNumber = 1;
        setPlayerName("Hero");
        player.x = 20;
        player.y = 20;
        player.vision = 5;
        player.maxHitPoints = 50;
        Monster& m = monsterSlot(1);
        clearMonster(m);
        m.typeId = 2041;
        m.x = 21;
        m.y = 21;
        m.vision = 5;
        m.attackRange = 1;
        m.maxHitPoints = m.hitPoints = 30;
        m.dexterity = 1000;
        m.weapon = made(ItemCategory::Weapon, 4009, "Sword", {{word::weapon::damage, 12}});
        // Every slot taken, by monsters that never see the player: no wandering monster joins in.
        for (int s = 2; s <= kMonsterSlots; ++s) {
            Monster& other = monsterSlot(s);
            clearMonster(other);
            other.typeId = 2041;
            other.x = 38;
            other.y = s;
            other.maxHitPoints = other.hitPoints = 10;
        }
        // Saved once the level is fully set up, and the bytes are kept as a baseline: the test
        // compares the files with them to show that neither death nor a survived blow rewrites a
        // save.
        saveGame();
        levelFile = fileBytes(kLevelSaveFile);
        playerFile = fileBytes(kPlayerSaveFile);
    }

    ScratchDirectory dir;
    std::vector<char> levelFile, playerFile;
};

}  // namespace

TEST_F(DeathByMonster, ABlowToExactlyZeroEndsTheGame) {
    struct Case {
        std::int32_t hitPoints;
        int exit;
        std::int32_t left;
    };
    // The blow of 12 is tried on both sides of the limit: 12 - 12 = 0 ends the game with exit code
    // 0, while 13 - 12 = 1 leaves the player alive and -1 stands for no exit.
    for (const Case c : {Case{12, 0, 0}, Case{13, -1, 1}}) {
        SCOPED_TRACE(c.hitPoints);
        player.hitPoints = c.hitPoints;
        // Player and Orc go back to their starting cells, since the move in the case before took
        // the player to (20, 21).
        player.x = 20;
        player.y = 20;
        monsterSlot(1).x = 21;
        monsterSlot(1).y = 21;
        keys.pushKey("x");
        EXPECT_EQ(exitCodeOf([] { moveTo(20, 21); }), c.exit);
        EXPECT_EQ(player.hitPoints, c.left);
        EXPECT_EQ(messageHistory()[0], "The Orc hits for 12 pts damage.");
        EXPECT_EQ(screenText().find("perished") != std::string::npos, c.exit == 0);
        EXPECT_EQ(fileBytes(kLevelSaveFile), levelFile);
        EXPECT_EQ(fileBytes(kPlayerSaveFile), playerFile);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{kLevelSaveFile, kPlayerSaveFile, kSaveLock}));
    }
}
