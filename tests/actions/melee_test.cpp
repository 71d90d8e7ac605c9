/*
 * Checks the player's blows, shots and shield bashes to the exact number, along with monster
 * defence, kills and noise. A blow draws from 1 up to the monster's defence and hits when the draw
 * is no higher than its to-hit. seedForRolls finds a seed that yields the wanted draws in the
 * order the blows fall, weapons or bare hands before shields, and lostWith plays one attack with
 * it and returns the hit points the Orc lost. The fixture's skills often fall on halves, so the
 * expected sums also depend on rounding half to even.
 */
#include "actions/melee.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "actions/movement.h"
#include "catalog/item_catalog.h"
#include "display/messages.h"
#include "state/monster.h"
#include "test_support.h"

namespace {

// The upper bound of the planned draws. It has to stay above the to-hits under test, the highest
// being 49, or there would be no draw left that misses.
constexpr int kDefense = 60;

// A seed whose first draws of randomRange(1, d) give these rolls, in order.
std::uint32_t seedForRolls(int d, const std::vector<int>& rolls) {
    std::vector<Draw> draws;
    // Pairs the upper bound with the wanted result; the seed search takes the whole list at once,
    // because the draws must follow one another.
    for (const int r : rolls) draws.push_back({d, r});
    return seedForDraws(draws);
}

// With evaluated at 0 the two modifiers are on the item but do not count for the player's blow.
Item sword(int toHitMod, int damage, int damageMod, int evaluated) {
    return made(ItemCategory::Weapon, 610, "Long Sword",
                {{word::weapon::evaluated, evaluated},
                 {word::weapon::toHitMod, toHitMod},
                 {word::weapon::damage, damage},
                 {word::weapon::damageMod, damageMod},
                 {word::weapon::skill, WeaponSkill::Sword}});
}

// Sets no to-hit modifier and uses the melee skill, so as a left-hand weapon it adds a small
// to-hit of its own to the right hand's.
Item dagger() {
    return made(ItemCategory::Weapon, 604, "Dagger",
                {{word::weapon::evaluated, 1}, {word::weapon::damage, 3}, {word::weapon::skill, WeaponSkill::Melee}});
}

Item longBow() {
    return made(ItemCategory::Weapon, 645, "Long Bow",
                {{word::weapon::evaluated, 1}, {word::weapon::damage, 5}, {word::weapon::skill, WeaponSkill::Bow}});
}

Item shieldOf(int armorClass) {
    return made(ItemCategory::Shield, 802, "Small Shield", {{word::shield::armorClass, armorClass}});
}

class Melee : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 40, 40);
        level.levelNumber = 1;
        player.x = 20;
        player.y = 20;
        player.vision = 3;
        player.maxHitPoints = player.hitPoints = 50;
        player.strength = 45;
        player.strengthMod = 3;   // a strength share of 4.8, or 4.5 + 3
        player.sword = 245;       // with dexterityMod: 25.5 rounds to 26
        player.meleeCombat = 35;  // with its modifier and agilityMod: 6.5 rounds to 6
        player.meleeCombatMod = 1;
        player.agilityMod = 2;
        player.bow = 30;
        player.dexterityMod = 1;
        player.shield = 55;  // 5.5 rounds to 6
        player.shieldMod = 1;
        // Weapon blows and shots add this, 26 + 2 for the sword; a bare-handed blow leaves it out
        // and stays at 6.
        player.toHitMod = 2;
    }

    // An Orc beside the player that sees nothing and never strikes back.
    static Monster& placeOrc(int hitPoints = 1000) {
        Monster& m = monsterSlot(1);
        // Clearing the slot removes the gear, scan flag and sight that an earlier attack or tweak
        // left there.
        clearMonster(m);
        m.typeId = 2041;
        m.x = 21;
        m.y = 20;
        m.maxHitPoints = m.hitPoints = hitPoints;
        // With agility and armor cleared, this modifier alone makes up the defence.
        m.defenseMod = kDefense;
        m.heading = Direction::East;
        return m;
    }

    // The attack played with these rolls of the defence draws; the hit points the Orc lost.
    static int lostWith(int mode, const std::vector<int>& rolls, const std::function<void(Monster&)>& tweak = {}) {
        Monster& m = placeOrc();
        // The tweak runs after placeOrc, which would wipe it, and before the seed is set, so that
        // the attack gets the planned draws.
        if (tweak) tweak(m);
        seedRandom(seedForRolls(kDefense, rolls));
        playerAttack(1, mode);
        // Relies on placeOrc's default of 1000 hit points; the result is negative when a blow adds
        // hit points instead of taking them.
        return 1000 - monsterSlot(1).hitPoints;
    }
};

void scan(Monster& m) { m.scanned = 1; }
void armSword() { player.rightHand = sword(3, 7, 0, 1); }

}  // namespace

TEST_F(Melee, ToHitOfOneBlow) {
    struct Case {
        const char* what;
        int mode;
        std::function<void()> arm;
        bool scanned;
        int toHit;
        int damage;
    };
    const auto noHands = [] {};
    // The evaluated sword starts from 31. A scan adds 10, giving 41; without evaluation its 3 is
    // lost, leaving 28. The sword's damage is 7 + 4.8 = 11.8, rounded to 12.
    const Case cases[] = {
        {"sword: skill, player and weapon bonus", kAttackMelee, armSword, false, 26 + 2 + 3, 12},
        {"sword, scanned", kAttackMelee, armSword, true, 41, 12},
        {"unevaluated sword", kAttackMelee, [] { player.rightHand = sword(3, 7, 9, 0); }, false, 28, 12},
        {"sword while dodging", kAttackMelee,
         [] {
             // Dodging takes 10 from the weapon's to-hit, 31 to 21.
             armSword();
             player.dodging = 1;
         },
         false, 21, 12},
        {"sword in water", kAttackMelee,
         [] {
             armSword();
             level.tiles[cellIndex(20, 20)] = TileCode::Water;
         },
         false, 21, 12},
        {"sword dodging in water", kAttackMelee,
         [] {
             // The two penalties add up: 31 - 10 - 10 = 11.
             armSword();
             player.dodging = 1;
             level.tiles[cellIndex(20, 20)] = TileCode::Water;
         },
         false, 11, 12},
        {"a cursed sword's to-hit stops at 1", kAttackMelee, [] { player.rightHand = sword(-60, 7, 0, 1); }, false, 1,
         12},
        {"the scan bonus comes after that floor", kAttackMelee, [] { player.rightHand = sword(-60, 7, 0, 1); }, true,
         11, 12},
        {"sword in the left hand alone", kAttackMelee, [] { player.leftHand = sword(3, 7, 0, 1); }, true, 41, 12},
        {"bare hands: no scan bonus", kAttackMelee, noHands, true, 6, 5},
        {"bare hands: no stance or water penalty", kAttackMelee,
         [] {
             // Neither penalty reaches the bare hands, which keep their 6.
             player.dodging = 1;
             level.tiles[cellIndex(20, 20)] = TileCode::Water;
         },
         false, 6, 5},
        {"a shot: bow skill and dexterity", kAttackRightLauncher,
         [] {
             // The damage is the bow's 5 alone: a shot gets no strength share.
             player.rightHand = longBow();
             player.inventory[0] = made(ItemCategory::Ammunition, 72, "Arrows", {{0, 9}});
         },
         false, 3 + 1 + 2, 5},
        {"a shot, scanned", kAttackRightLauncher,
         [] {
             player.rightHand = longBow();
             player.inventory[0] = made(ItemCategory::Ammunition, 72, "Arrows", {{0, 9}});
         },
         true, 16, 5},
        {"a left-hand shot while dodging", kAttackLeftLauncher,
         [] {
             // The sum 6 - 10 = -4 is first raised to 1, and only then does the scan add its 10.
             player.leftHand = longBow();
             player.dodging = 1;
             player.inventory[0] = made(ItemCategory::Ammunition, 72, "Arrows", {{0, 9}});
         },
         true, 10 + 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two draws pin the number from both sides: one equal to the to-hit must hit, one higher
        // must miss.
        for (const int roll : {c.toHit, c.toHit + 1}) {
            // The cases change the shared player and the tile underfoot, so hands, stance and
            // floor are reset before arming.
            player.rightHand = player.leftHand = Item{};
            player.dodging = 0;
            level.tiles[cellIndex(20, 20)] = TileCode::Floor;
            c.arm();
            const int lost = lostWith(c.mode, {roll}, [&c](Monster& m) { m.scanned = c.scanned ? 1 : 0; });
            EXPECT_EQ(lost, roll == c.toHit ? c.damage : 0) << "roll " << roll;
        }
    }
}

TEST_F(Melee, TheLeftHandStrikesAfterTheRightWithTheSummedToHit) {
    player.rightHand = sword(3, 7, 0, 1);  // to-hit 31, damage 12
    player.leftHand = dagger();            // to-hit round(3.5 + 1 + 2) + 2 = 8, damage round(3 + 4.8) = 8
    // The left hand's limit is the sum 31 + 8 = 39, so 39 hits and 40 misses.
    EXPECT_EQ(lostWith(kAttackMelee, {31, 39}), 12 + 8);
    EXPECT_EQ(lostWith(kAttackMelee, {31, 40}), 12);
    EXPECT_EQ(lostWith(kAttackMelee, {32, 39}), 8) << "a miss by the right hand still lets the left strike";
    EXPECT_EQ(lostWith(kAttackMelee, {32, 40}), 0);
    // The 10 for the scan enters the left hand's sum once: 31 + 8 + 10 = 49, not 59.
    EXPECT_EQ(lostWith(kAttackMelee, {41, 49}, scan), 20) << "both sums hold the scan bonus";
    EXPECT_EQ(lostWith(kAttackMelee, {42, 50}, scan), 0);
}

TEST_F(Melee, DamageOfEachKindOfBlow) {
    struct Case {
        const char* what;
        std::function<void()> arm;
        int blows;  // defence draws, each rolled 1: every blow hits
        int lost;
    };
    // Strength counts as 4.8 here, except for a left-hand shield, where it is 4.5 + 3. That gives
    // 4 + 4.8 = 8.8, so 9 on the right, and 11.5, so 12 on the left. A shield is no weapon: with
    // no weapon held, the bare-handed blow for 5 still comes first, which is why one shield needs
    // two draws.
    const Case cases[] = {
        {"weapon: damage, its evaluated modifier, the player's, then the strength share",
         [] {
             // 7 + 2 + 1 + 4.8 = 14.8, rounded to 15.
             player.rightHand = sword(0, 7, 2, 1);
             player.damageMod = 1;
         },
         1, 15},
        {"an unevaluated modifier does not count", [] { player.rightHand = sword(0, 7, -5, 0); }, 1, 12},
        {"the weapon part is at least 1 before the strength share", [] { player.rightHand = sword(0, 2, -10, 1); }, 1,
         1 + 5},
        {"bare hands: strength share and damage modifier", [] { player.damageMod = 2; }, 1, 7},
        {"bare hands: no lower limit", [] { player.damageMod = -20; }, 1, -15},
        {"shield in the right hand: its class plus the whole strength sum in tenths",
         [] { player.rightHand = shieldOf(4); }, 2, 5 + 9},
        {"shield in the left hand: its class, a tenth of strength, the whole modifier",
         [] { player.leftHand = shieldOf(4); }, 2, 5 + 12},
        {"two shields",
         [] {
             // Three draws: the bare-handed blow, then a bash with each shield.
             player.rightHand = shieldOf(4);
             player.leftHand = shieldOf(4);
         },
         3, 5 + 9 + 12},
        {"a cursed shield still bashes for 1", [] { player.rightHand = shieldOf(-20); }, 2, 5 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.rightHand = player.leftHand = Item{};
        // Only some cases set the modifier, so the last one's must not carry over.
        player.damageMod = 0;
        c.arm();
        EXPECT_EQ(lostWith(kAttackMelee, std::vector<int>(static_cast<std::size_t>(c.blows), 1)), c.lost);
    }
}

TEST_F(Melee, ShieldBashesUseTheShieldSkillAlone) {
    player.rightHand = sword(3, 7, 0, 1);
    player.leftHand = shieldOf(4);
    player.dodging = 1;  // costs the sword 10, not the shield
    const auto scannedInWater = [](Monster& m) {
        m.scanned = 1;
        level.tiles[cellIndex(20, 20)] = TileCode::Water;
    };
    // Sword: 31 - 20 + 10 = 21; shield: 6 + 1 + 2 = 9.
    EXPECT_EQ(lostWith(kAttackMelee, {21, 9}, scannedInWater), 12 + 12);
    // Raising one draw by 1 turns just that blow into a miss: 10 is too high for the shield, 22
    // for the sword. The shield's limit is its own 9, with neither the sword's sum nor the scan's
    // 10 in it.
    EXPECT_EQ(lostWith(kAttackMelee, {21, 10}, scannedInWater), 12);
    EXPECT_EQ(lostWith(kAttackMelee, {22, 9}, scannedInWater), 12);
}

TEST_F(Melee, SwordAndShieldGiveOneBlowThenOneBashThenTheMonstersAct) {
    player.rightHand = sword(3, 7, 0, 1);
    player.leftHand = shieldOf(4);
    Monster& m = placeOrc();
    // placeOrc leaves the Orc blind and without reach, so it needs both before it can answer.
    m.vision = 5;
    m.attackRange = 1;
    m.dexterity = 1000;  // its blow cannot miss
    m.weapon = made(ItemCategory::Weapon, 4009, "Sword", {{word::weapon::damage, 3}});
    // Fixes only the two defence draws of the player's blows; the Orc's own blow relies on its
    // dexterity instead.
    seedRandom(seedForRolls(kDefense, {1, 1}));
    playerAttack(1, kAttackMelee);
    const auto& history = messageHistory();
    // The newest message is at index 0, so the order of events reads upwards from index 2.
    EXPECT_EQ(history[2], "You hit the Orc for 12 pts damage.");
    EXPECT_EQ(history[1], "You bash the Orc for 12 pts damage.");
    EXPECT_EQ(history[0], "The Orc hits for 3 pts damage.");
    EXPECT_EQ(player.hitPoints, 47);
}

TEST_F(Melee, AKillGivesTheMaximumAsExperienceAndDropsTheGear) {
    struct Case {
        const char* what;
        std::function<void()> arm;
        std::vector<int> rolls;
        const char* blow;
    };
    // The planned rolls pick the blow that kills: a high first roll makes the opening blow miss,
    // and a low one lands for at least the Orc's 5 hit points.
    const Case cases[] = {
        {"right hand kills: no left blow, no bash",
         [] {
             player.rightHand = sword(3, 7, 0, 1);
             player.leftHand = shieldOf(4);
         },
         {1},
         "You hit the Orc for 12 pts damage."},
        {"right misses, left kills",
         [] {
             player.rightHand = sword(3, 7, 0, 1);
             player.leftHand = dagger();
         },
         {60, 1},
         "You hit the Orc for 8 pts damage."},
        {"bare hands", [] {}, {1}, "You hit the Orc for 5 pts damage."},
        {"a bash", [] { player.rightHand = shieldOf(4); }, {60, 1}, "You bash the Orc for 9 pts damage."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.rightHand = player.leftHand = Item{};
        player.experience = 7;
        player.totalExperience = 100;
        c.arm();
        clearMessageHistory();
        // Gear dropped in an earlier case would still lie here and could take the cells where this
        // case expects its own.
        for (int x = 19; x <= 22; ++x)
            for (int y = 19; y <= 21; ++y) clearItem(level.floorItems[cellIndex(x, y)]);
        Monster& m = placeOrc(5);
        // Set apart from the 5 current hit points to show which one is paid: 7 + 90 = 97 and 100 +
        // 90 = 190.
        m.maxHitPoints = 90;
        // Monster gear changes its type number when it falls: 4010 lies on the floor as 610, and
        // the armor's 3002 as 702.
        m.weapon = made(ItemCategory::Weapon, 4010, "Long Sword", {{word::weapon::damage, 6}});
        m.armor = made(ItemCategory::Armor, 3002, "Leather Armor", {{word::armor::armorClass, 2}});
        seedRandom(seedForRolls(kDefense, c.rolls));
        playerAttack(1, kAttackMelee);
        EXPECT_FALSE(isLive(monsterSlot(1)));
        EXPECT_EQ(player.experience, 97);
        EXPECT_EQ(player.totalExperience, 190);
        EXPECT_EQ(messageHistory()[1], c.blow);
        EXPECT_EQ(messageHistory()[0], "You killed the Orc.");
        EXPECT_EQ(level.floorItems[cellIndex(21, 20)].typeId, 610) << "the weapon falls where the Orc stood";
        EXPECT_EQ(level.floorItems[cellIndex(21, 19)].typeId, 702) << "the armor beside it";
        EXPECT_EQ(level.noise[cellIndex(20, 20)], 12.0) << "the killing blow is heard";
    }
}

TEST_F(Melee, EveryBlowIsHeardLouderWhenItHits) {
    player.rightHand = sword(3, 7, 0, 1);
    // 31 is the highest draw that still hits with this sword, and 32 below is the first that
    // misses.
    lostWith(kAttackMelee, {31});
    EXPECT_EQ(level.noise[cellIndex(20, 20)], 12.0);
    // The noise loses 1 on its way to the neighbouring cell.
    EXPECT_EQ(level.noise[cellIndex(21, 20)], 11.0);
    lostWith(kAttackMelee, {32});
    // The quieter miss replaces the 12 of the earlier hit; the louder value is not kept.
    EXPECT_EQ(level.noise[cellIndex(20, 20)], 8.0);
    // A bash that misses after a sword that hits: the last noise is the bash's.
    player.leftHand = shieldOf(4);
    lostWith(kAttackMelee, {1, 60});
    EXPECT_EQ(level.noise[cellIndex(20, 20)], 8.0);
}

TEST_F(Melee, MonsterDefense) {
    struct Case {
        const char* what;
        std::function<void(Monster&)> set;
        int defense;
    };
    const Case cases[] = {
        {"a tenth of agility, its modifier and the defence modifier",
         [](Monster& m) {
             // 4.5 + 1 + 2 = 7.5, which rounds to 8.
             m.agility = 45;
             m.agilityMod = 1;
             m.defenseMod = 2;
         },
         8},
        {"halves to even", [](Monster& m) { m.agility = 35; }, 4},
        {"armor class and armor bonus, unevaluated",
         [](Monster& m) {
             // The item is not marked as evaluated, yet its bonus counts: 3 + 2 = 5.
             m.armor =
                 made(ItemCategory::Armor, 3002, "", {{word::armor::armorClass, 3}, {word::armor::defenseMod, 2}});
         },
         5},
        {"a cursed armor lowers it",
         [](Monster& m) {
             m.armor = made(ItemCategory::Armor, 3002, "", {{word::armor::armorClass, -6}});
         },
         -6},
        {"a shield: class and its word at offset 44",
         [](Monster& m) {
             // The 50 is left out of the sum, so only 3 + 2 counts.
             m.shield =
                 made(ItemCategory::Shield, 802, "",
                      {{word::shield::armorClass, 3}, {word::shield::defenseMod, 2}, {word::shield::defenseMagic, 50}});
         },
         5},
        {"a cursed shield counts as sound",
         [](Monster& m) {
             // The class loses its sign, so -3 defends like 3; armor, in the case before the
             // shields, keeps its minus.
             m.shield = made(ItemCategory::Shield, 802, "", {{word::shield::armorClass, -3}});
         },
         3},
        {"no shield, whatever its words", [](Monster& m) { m.shield.props[word::shield::armorClass] = 9; }, 0},
        {"no lower limit",
         [](Monster& m) {
             // A tenth of 20 is 2, and 2 - 30 = -28 stays negative.
             m.defenseMod = -30;
             m.agility = 20;
         },
         -28},
        {"held at the int32 top",
         [](Monster& m) {
             // The shield's sign is dropped as well, and the opposite of INT32_MIN does not fit in
             // 32 bits, so the sum needs a wider type before it is held at the top.
             m.agility = INT32_MAX;
             m.defenseMod = INT32_MAX;
             m.shield = shieldOf(INT32_MIN);
         },
         INT32_MAX},
        {"held at the int32 bottom",
         [](Monster& m) {
             m.defenseMod = INT32_MIN;
             m.agilityMod = INT32_MIN;
         },
         INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Monster& m = placeOrc();
        // Takes away the fixture's 60, so a case's result comes from its own fields.
        m.defenseMod = 0;
        c.set(m);
        EXPECT_EQ(monsterDefense(1), c.defense);
    }
}

TEST_F(Melee, WeaponSkillBonusByCode) {
    player.meleeCombat = 10;
    player.meleeCombatMod = 0;
    player.sword = 20;
    player.axe = 30;
    player.spear = 40;
    player.mace = 50;
    player.flail = 60;
    player.bow = 70;
    player.crossbow = 85;  // 8.5 rounds to 8
    player.crossbowMod = 100;
    // The modifiers differ in size, so a result shows what went into it: 1001 holds agility, 10002
    // dexterity, and 10108 dexterity and the crossbow's own 100.
    player.agilityMod = 1000;
    player.dexterityMod = 10000;
    // Codes 0 and 9 name no skill and give 0.
    const int expected[] = {0, 1001, 10002, 10003, 10004, 10005, 10006, 10007, 10108, 0};
    for (int code = 0; code <= 9; ++code) EXPECT_EQ(weaponSkillBonus(code), expected[code]) << code;
}

TEST_F(Melee, ExtremeRecordsNeverOverflow) {
    player.rightHand = sword(INT32_MAX, INT32_MAX, INT32_MAX, 1);
    player.toHitMod = INT32_MAX;
    player.damageMod = INT32_MAX;
    player.strength = player.strengthMod = INT32_MAX;
    player.sword = INT32_MAX;
    player.swordMod = INT32_MAX;
    EXPECT_EQ(playerToHit(player.rightHand), INT32_MAX);
    EXPECT_EQ(playerDamage(player.rightHand), INT32_MAX);
    Monster& m = placeOrc();
    // Subtracting the largest damage from this would pass the lower end of the range; the Orc must
    // die rather than wrap to a high positive value.
    m.hitPoints = INT32_MIN + 5;
    m.maxHitPoints = INT32_MAX;
    // The kill pays INT32_MAX, so the sum has to stop at the top.
    player.experience = INT32_MAX - 1;
    seedRandom(seedForRolls(kDefense, {1}));
    playerAttack(1, kAttackMelee);
    EXPECT_FALSE(isLive(monsterSlot(1)));
    EXPECT_EQ(player.experience, INT32_MAX);

    // Bare hands with the most negative damage heal a monster at the top without wrapping.
    player.rightHand = Item{};
    player.strength = player.strengthMod = 0;
    // Without strength the damage is this modifier alone, and subtracting it adds hit points, far
    // more than the 3 left below the top.
    player.damageMod = INT32_MIN;
    Monster& healed = placeOrc();
    healed.hitPoints = INT32_MAX - 3;
    seedRandom(seedForRolls(kDefense, {1}));
    playerAttack(1, kAttackMelee);
    EXPECT_EQ(monsterSlot(1).hitPoints, INT32_MAX);
}

TEST_F(Melee, WalkingIntoAMonsterWithALoadedBowShootsIt) {
    player.rightHand = longBow();
    // The arrows lie in slot 4 rather than the first slot, so the shot has to find them in the
    // inventory.
    player.inventory[4] = made(ItemCategory::Ammunition, 72, "Arrows", {{word::ammunition::count, 2}});
    placeOrc();
    seedRandom(seedForRolls(kDefense, {1}));
    // The step turns into an attack: one arrow is used up and the player stays at (20, 20).
    moveTo(21, 20);
    EXPECT_EQ(monsterSlot(1).hitPoints, 1000 - 5) << "a shot adds no strength";
    EXPECT_EQ(player.inventory[4].props[word::ammunition::count], 1);
    EXPECT_EQ((Position{player.x, player.y}), (Position{20, 20}));
}
