/*
 * Checks how monsters and their gear are created: where a monster lands, its attributes, bonuses,
 * armor, weapon, shield, supplies, attack range and name. The fixture sets up an open map and
 * fixed player attributes, which bound the monster's rolls, and tests then raise the threat
 * through the level number, the exits or the crown. Some tests create many monsters in one slot
 * and check ranges. Others replay the random draws by hand, reseed, run the real generator and
 * compare, so they depend on the exact order and number of draws. All of them work on shared game
 * state such as the level, the player and the monster slots.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "catalog/item_catalog.h"
#include "catalog/monster_catalog.h"
#include "monsters/spawning.h"
#include "test_support.h"

namespace {

// The types that carry humanoid gear or a drawn weapon, and so may hold a shield.
const std::set<int> kShieldBearers{2001, 2005, 2007, 2009, 2014, 2015, 2019, 2020, 2021, 2024, 2026, 2027, 2030,
                                   2033, 2034, 2035, 2037, 2038, 2040, 2041, 2043, 2044, 2045, 2048, 2050};
// The types whose magical flag must be 1. Magic bonuses may be above 0 only where that flag is
// set.
const std::set<int> kMagicalTypes{2001, 2004, 2006, 2017, 2022, 2026, 2027, 2028,
                                  2030, 2031, 2032, 2039, 2040, 2048, 2049};

// An attack range that belongs to the monster type and applies when the monster holds no launcher.
// Types without a row get range 1.
struct FixedRange {
    int typeId;
    int range;
};
const FixedRange kFixedRanges[] = {{2006, 6}, {2017, 4},  {2031, 8}, {2032, 10},
                                   {2036, 4}, {2039, 10}, {2042, 6}, {2049, 10}};

// Ties a launcher to the ammunition type it must come with and to the attack range it gives. That
// range wins over a type's fixed range.
struct LauncherCase {
    int weapon;
    int ammunition;
    int range;
};
const LauncherCase kLauncherCases[] = {{4042, 73, 2},  {4043, 72, 4}, {4044, 72, 6}, {4045, 72, 8},
                                       {4046, 72, 10}, {4047, 71, 4}, {4048, 71, 6}, {4049, 71, 8}};

// Serves as both test and lookup: null means the weapon is no launcher, otherwise the pointer
// leads into the static table and stays valid.
const LauncherCase* launcherCase(int weapon) {
    for (const LauncherCase& c : kLauncherCases) {
        if (c.weapon == weapon) return &c;
    }
    return nullptr;
}

// Returns 0 for a type without a row, which cannot be mistaken for a range because every range in
// the table is at least 4.
int fixedRangeOf(int typeId) {
    for (const FixedRange& f : kFixedRanges) {
        if (f.typeId == typeId) return f.range;
    }
    return 0;
}

class MonsterCreation : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The open area covers the whole range of the position draw, 1 to 78 on both axes, so only
        // the player's own cell forces a second draw.
        openMap(1, 1, 78, 78);
        // Depth 1 without exits or crown gives threat 4, the starting point for tests that change
        // none of these.
        level.levelNumber = 1;
        player.x = 40;
        player.y = 40;
        // Each attribute is the upper limit of the matching monster roll. All five differ, so a
        // roll taken against the wrong attribute shows up in the replay tests.
        player.strength = 60;
        player.endurance = 55;
        player.dexterity = 70;
        player.agility = 45;
        player.intelligence = 80;
    }

    // Creates monsters one after another in slot 1, calling check on each.
    template <typename F>
    void createMany(int count, F&& check) {
        // The generator is not reseeded between rounds, so each monster continues the same random
        // stream. The slot is not cleared either: whatever a creation leaves unwritten still holds
        // the previous monster's value.
        for (int i = 0; i < count; ++i) {
            createMonster(1);
            SCOPED_TRACE("monster " + std::to_string(i) + " of type " + std::to_string(monsterSlot(1).typeId));
            check(monsterSlot(1));
        }
    }
};

Position at(const Monster& m) { return {m.x, m.y}; }

// Builds a shield that no creation would produce: type 9999 lies outside 801 to 807, and the fill
// gives the remaining bytes a known value that is not zero. A later byte comparison then reveals a
// write to the slot.
Item sentinelShield() {
    Item item;
    std::memset(&item, 0x3C, sizeof item);
    item.category = ItemCategory::Shield;
    item.typeId = 9999;
    setItemName(item, "Old shield");
    return item;
}

}  // namespace

TEST_F(MonsterCreation, ThreatFollowsDepthExitsAndCrown) {
    struct Case {
        int depth, exits, crown, threat;
    };
    // Threat is four times the depth plus the exits of that level, and the crown makes any depth
    // count as 25. Depth 7 with 3 exits gives 28 + 3 = 31, and with the crown 100 + 3 = 103.
    for (const Case c :
         {Case{1, 0, 0, 4}, Case{7, 3, 0, 31}, Case{7, 3, 1, 103}, Case{25, 2, 1, 102}, Case{25, 0, 0, 100}}) {
        level.levelNumber = c.depth;
        // Set for each case, even to 0, because the last case reuses depth 25 after a case that
        // gave it 2 exits.
        levelExitsOf(c.depth) = c.exits;
        player.foundCrown = c.crown;
        EXPECT_EQ(monsterThreat(), c.threat) << "depth " << c.depth;
    }
}

// Makes the expected draws first, then rewinds to the same seed and lets createMonster repeat
// them. A draw added, dropped or moved before the last attribute shifts the values that follow it.
TEST_F(MonsterCreation, DrawsPlaceAndAttributesInOrderAtThreatFour) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedRandom(seed);
        int x, y;
        // Both coordinates are drawn again when they hit the player's cell, so a rejected place
        // uses up two draws.
        do {
            x = randomRange(1, 78);
            y = randomRange(1, 78);
        } while (x == player.x && y == player.y);
        // Declarators are evaluated from left to right, which fixes the draw order. The same calls
        // as function arguments would have no guaranteed order.
        const int flee = randomRange(1, 100), regen = randomRange(1, 100);
        const int heading = randomRange(1, 8), type = randomRange(kFirstMonsterType, kLastMonsterType);
        int first[5];
        const int attributes[5] = {player.strength, player.endurance, player.dexterity, player.agility,
                                   player.intelligence};
        for (int i = 0; i < 5; ++i) {
            first[i] = randomRange(1, attributes[i]);
            // The result is dropped, but the draw must stay to keep the next attribute in step. At
            // most it adds 4 / 10 = 0.4, which rounds away.
            randomRange(1, 4);  // the depth share, below half a point at threat 4
        }

        seedRandom(seed);
        createMonster(3);
        const Monster& m = monsterSlot(3);
        EXPECT_EQ(m.x, x);
        EXPECT_EQ(m.y, y);
        EXPECT_EQ(m.fleeChance, flee);
        EXPECT_EQ(m.regenChance, regen);
        EXPECT_EQ(m.heading, heading);
        EXPECT_EQ(m.typeId, type);
        EXPECT_EQ(m.strength, first[0]);
        EXPECT_EQ(m.endurance, first[1]);
        EXPECT_EQ(m.dexterity, first[2]);
        EXPECT_EQ(m.agility, first[3]);
        EXPECT_EQ(m.intelligence, first[4]);
    }
}

// A bonus is a draw from 1 to the threat, divided by 10 and rounded. At threat 4 that is 0.4 at
// best, so every bonus is 0 even when its chance succeeds, and a cursed weapon has nothing to
// negate.
TEST_F(MonsterCreation, BonusesAreZeroAtThreatFour) {
    createMany(200, [](const Monster& m) {
        for (const int bonus : {m.strengthMod, m.enduranceMod, m.dexterityMod, m.agilityMod, m.intelligenceMod,
                                m.visionMod, m.defenseMod, m.toHitMod, m.magicToHitMod, m.magicDamageMod,
                                m.weapon.props[word::weapon::toHitMod], m.weapon.props[word::weapon::damageMod]}) {
            EXPECT_EQ(bonus, 0);
        }
        // With both modifiers at 0, hit points are just the two attributes. The crown test checks
        // the sum with the modifiers included.
        EXPECT_EQ(m.maxHitPoints, m.strength + m.endurance);
        EXPECT_EQ(m.hitPoints, m.maxHitPoints);
        EXPECT_GE(m.vision, 1);
        EXPECT_LE(m.vision, 43);
        EXPECT_EQ(m.magical, kMagicalTypes.count(m.typeId) ? 1 : 0);
    });
}

TEST_F(MonsterCreation, CrownGivesEveryMonsterAllItsBonuses) {
    player.foundCrown = 1;  // threat 100: every bonus chance succeeds
    std::set<int> nonZero;  // which of the ten bonus fields ever came out above 0
    createMany(200, [&](const Monster& m) {
        const int bonuses[10] = {m.defenseMod, m.toHitMod,        m.strengthMod, m.enduranceMod,  m.dexterityMod,
                                 m.agilityMod, m.intelligenceMod, m.visionMod,   m.magicToHitMod, m.magicDamageMod};
        // At threat 100 the largest draw gives 100 / 10 = 10, the upper limit here. A single bonus
        // may still round to 0, so the test asks only that each field exceeds 0 at least once in
        // 200 monsters.
        for (int i = 0; i < 10; ++i) {
            EXPECT_GE(bonuses[i], 0);
            EXPECT_LE(bonuses[i], 10);
            if (bonuses[i] > 0) nonZero.insert(i);
        }
        if (m.magical == 0) {
            EXPECT_EQ(m.magicToHitMod, 0);
            EXPECT_EQ(m.magicDamageMod, 0);
        }
        // A curse turns weapon bonuses negative. Multiplying by the sign brings both cases to 0 to
        // 10 and also fails a cursed weapon with a positive bonus.
        const int sign = m.weapon.props[word::weapon::cursed] ? -1 : 1;
        for (const int bonus : {m.weapon.props[word::weapon::toHitMod], m.weapon.props[word::weapon::damageMod]}) {
            EXPECT_GE(sign * bonus, 0);
            EXPECT_LE(sign * bonus, 10);
        }
        EXPECT_EQ(m.maxHitPoints, m.strength + m.endurance + m.strengthMod + m.enduranceMod);
    });
    EXPECT_EQ(nonZero.size(), 10u);
}

TEST_F(MonsterCreation, ShieldOnlyBesideAOneHandedWeapon) {
    const Item old = sentinelShield();
    int twoHanded = 0, shielded = 0;
    // Uses its own loop instead of createMany because the marked shield must be put back before
    // each creation. Otherwise a shield from an earlier round would look like a write to the slot.
    for (int i = 0; i < 400; ++i) {
        monsterSlot(1).shield = old;
        createMonster(1);
        const Monster& m = monsterSlot(1);
        SCOPED_TRACE("type " + std::to_string(m.typeId) + " weapon " + std::to_string(m.weapon.typeId));
        const bool bearer = kShieldBearers.count(m.typeId) != 0;
        if (bearer && m.weapon.props[word::weapon::hands] == 1) {
            ++shielded;
            EXPECT_EQ(m.shield.category, ItemCategory::Shield);
            EXPECT_GE(m.shield.typeId, 801);
            EXPECT_LE(m.shield.typeId, 807);
        } else {
            // A bearer whose weapon is not one-handed must be left without a new shield, just like
            // a type that bears none. Counting these apart proves that the weapon rule was
            // exercised and not only the type rule.
            if (bearer) ++twoHanded;
            EXPECT_EQ(std::memcmp(&m.shield, &old, sizeof old), 0) << "the shield slot was touched";
        }
    }
    EXPECT_GT(twoHanded, 0);
    EXPECT_GT(shielded, 0);
}

TEST_F(MonsterCreation, SuppliesAndRangeFollowTheWeapon) {
    int launchers = 0;
    createMany(400, [&](const Monster& m) {
        if (const LauncherCase* c = launcherCase(m.weapon.typeId)) {
            ++launchers;
            EXPECT_EQ(m.supplies.category, ItemCategory::Ammunition);
            EXPECT_EQ(m.supplies.typeId, c->ammunition);
            EXPECT_EQ(m.attackRange, c->range);
        } else {
            EXPECT_EQ(m.supplies.category, ItemCategory::Supply);
            EXPECT_GE(m.supplies.typeId, 101);
            EXPECT_LE(m.supplies.typeId, 105);
            const int fixed = fixedRangeOf(m.typeId);
            // Without a launcher the type's fixed range applies, or 1 if it has none. Type 2006
            // reaches 6 cells, while 2001 reaches 1.
            EXPECT_EQ(m.attackRange, fixed != 0 ? fixed : 1);
        }
    });
    // Guards against a run in which no launcher came up and the first branch checked nothing.
    EXPECT_GT(launchers, 0);
}

// Needs the item catalog's ammunition generator.
TEST_F(MonsterCreation, LauncherCarriesTenToTwentyMissiles) {
    int launchers = 0, wrongStacks = 0;
    createMany(400, [&](const Monster& m) {
        if (launcherCase(m.weapon.typeId) == nullptr) return;
        ++launchers;
        const int count = m.supplies.props[word::ammunition::count];
        // Adds 1 for a stack outside 10 to 20, both ends allowed. Other weapons return early
        // above, since their supplies are not ammunition.
        wrongStacks += count < 10 || count > 20;
    });
    EXPECT_GT(launchers, 0);
    EXPECT_EQ(wrongStacks, 0);
}

TEST_F(MonsterCreation, NoOpenCellLeavesTheSlotEmpty) {
    clearLevel();  // solid rock: the position draw could never end
    // The call must come back although no cell qualifies, so createMonster cannot simply repeat
    // the draw until it finds a place.
    createMonster(1);
    EXPECT_FALSE(isLive(monsterSlot(1)));
}

TEST_F(MonsterCreation, ArmorTakesItsRowAndACurseTurnsItsClass) {
    struct Case {
        int typeId;
        std::string name;
        int armorClass, strengthNeeded, weight;
    };
    level.levelNumber = 25;  // every armor cursed
    // The rows for 3013 and 3011 expect 123 and 45 back, the values preset below: these armors set
    // only their class and leave strength and weight alone. 3001 and 3007 overwrite all three.
    // Classes are negative because the curse turns them, so Plate Armor's 8 becomes -8.
    for (const Case& c : {Case{3013, "Rock Armor", -10, 123, 45}, Case{3011, "Fur Armor", -1, 123, 45},
                          Case{3001, "Leather Armor", -2, 50, 1}, Case{3007, "Plate Armor", -8, 250, 7}}) {
        Item item{};
        item.category = ItemCategory::Armor;
        item.typeId = c.typeId;
        // A preset that no row expects, so an armor class left unwritten fails the test.
        item.props[word::armor::armorClass] = 77;
        item.props[word::armor::strengthNeeded] = 123;
        item.props[word::armor::weight] = 45;
        generateMonsterArmor(item);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(itemName(item), c.name);
        EXPECT_EQ(item.props[word::armor::cursed], 1);
        EXPECT_EQ(item.props[word::armor::armorClass], c.armorClass);
        EXPECT_EQ(item.props[word::armor::strengthNeeded], c.strengthNeeded);
        EXPECT_EQ(item.props[word::armor::weight], c.weight);
        // The curse turns the armor class but not these three bonuses. They start at 1, unlike
        // weapon bonuses, which can round to 0.
        for (const int w : {word::armor::defenseMod, word::armor::defenseMagic, word::armor::magicMod}) {
            EXPECT_GE(item.props[w], 1);
            EXPECT_LE(item.props[w], 10);
        }
    }
}

TEST_F(MonsterCreation, WeaponTakesThePlayerWeaponsValues) {
    struct Case {
        int typeId;
        std::string name;
        int hands, damage, strengthNeeded, skill, weight;
    };
    Monster wielder{};
    // Names are compared letter for letter, so a change of spelling in the generator has to be
    // made here too.
    for (const Case& c : {Case{4001, "Club", 1, 4, 50, 1, 1}, Case{4006, "Smal Sword", 1, 4, 50, 2, 2},
                          Case{4016, "Hellguard", 2, 30, 200, 2, 6}, Case{4026, "Gothic Battle Axe", 2, 10, 100, 3, 3},
                          Case{4049, "Barrel Crossbow", 2, 16, 180, 8, 6}}) {
        Item item{};
        item.category = ItemCategory::Weapon;
        item.typeId = c.typeId;
        generateMonsterWeapon(item, wielder);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(itemName(item), c.name);
        EXPECT_EQ(item.props[word::weapon::hands], c.hands);
        EXPECT_EQ(item.props[word::weapon::damage], c.damage);
        EXPECT_EQ(item.props[word::weapon::strengthNeeded], c.strengthNeeded);
        EXPECT_EQ(item.props[word::weapon::skill], c.skill);
        EXPECT_EQ(item.props[word::weapon::weight], c.weight);
    }
}

TEST_F(MonsterCreation, NaturalAttackDamageIsCappedAndFistByStrength) {
    struct Case {
        int typeId, strength, cap;
    };
    // Only 4052 follows the wielder's strength: 43 allows up to 10, while 3 and even 0 still allow
    // 1, so damage never drops to 0. 4051 reaches 10 with a strength of 3, and 4053 stays at 5
    // with 90.
    for (const Case c :
         {Case{4052, 3, 1}, Case{4052, 0, 1}, Case{4052, 43, 10}, Case{4051, 3, 10}, Case{4053, 90, 5}}) {
        Monster wielder{};
        wielder.strength = c.strength;
        int highest = 0;
        for (int i = 0; i < 200; ++i) {
            Item item{};
            item.category = ItemCategory::Weapon;
            item.typeId = c.typeId;
            generateMonsterWeapon(item, wielder);
            EXPECT_EQ(item.props[word::weapon::hands], 2);
            EXPECT_GE(item.props[word::weapon::damage], 1);
            highest = std::max(highest, item.props[word::weapon::damage]);
        }
        // Equality checks two things at once: no draw went above the cap, and the cap itself can
        // be reached. The 200 rounds are there for the second.
        EXPECT_EQ(highest, c.cap) << "type " << c.typeId << " strength " << c.strength;
    }
}

TEST_F(MonsterCreation, CursedWeaponRedrawsAZeroBonusBeforeTurningIt) {
    level.levelNumber = 25;  // threat 100, every weapon cursed and enchanted
    Monster wielder{};
    int zeros = 0;
    for (int i = 0; i < 400; ++i) {
        Item item{};
        item.category = ItemCategory::Weapon;
        item.typeId = 4010;
        generateMonsterWeapon(item, wielder);
        EXPECT_EQ(item.props[word::weapon::cursed], 1);
        // A curse allows only penalties, so 0 is the upper limit. It remains possible because the
        // redraw happens once and may give 0 again.
        for (const int bonus : {item.props[word::weapon::toHitMod], item.props[word::weapon::damageMod]}) {
            EXPECT_LE(bonus, 0);
            EXPECT_GE(bonus, -10);
            if (bonus == 0) ++zeros;
        }
    }
    // One draw in twenty gives 0; the redraw makes that one in four hundred.
    EXPECT_LE(zeros, 8);
}

TEST_F(MonsterCreation, ShieldBonusesAreReplacedAndNeverNegated) {
    level.levelNumber = 25;
    for (int i = 0; i < 200; ++i) {
        Item item{};
        item.category = ItemCategory::Shield;
        // Cycles through all seven shield types, 801 to 807.
        item.typeId = 801 + i % 7;
        generateMonsterShield(item);
        for (const int w : {word::shield::defenseMod, word::shield::defenseMagic, word::shield::magicMod}) {
            EXPECT_GE(item.props[w], 1);
            EXPECT_LE(item.props[w], 10);
        }
    }
}

TEST_F(MonsterCreation, NamesWithAndWithoutEasterEggs) {
    struct Case {
        int typeId;
        std::string plain, egg;
    };
    Monster m{};
    // Types without an egg name read the same in both modes. Numbers outside the valid range, here
    // 0, -4 and one past the last type, must give an empty name in either mode.
    for (const Case& c :
         {Case{2001, "Dark Angel", "Dark Angel"}, Case{2003, "Giants Scorpion", "Giants Scorpion"},
          Case{2004, "Dragon", "Vosk the Dragon"}, Case{2016, "Phantom Fungus", "Brel the Phantom Fungus"},
          Case{2020, "Troll", "Tarsk the Troll"}, Case{2023, "Wombat", "Ruvo the Wombat"},
          Case{2027, "Flame Angel", "Vyxa the Flame Angel"}, Case{2052, "Griffon", "Griffon"}, Case{0, "", ""},
          Case{kLastMonsterType + 1, "", ""}, Case{-4, "", ""}}) {
        m.typeId = c.typeId;
        settings.eggMode = 0;
        EXPECT_EQ(monsterName(m), c.plain);
        settings.eggMode = 1;
        EXPECT_EQ(monsterName(m), c.egg);
    }
}

TEST_F(MonsterCreation, UnknownGearKeepsThePlaceholderName) {
    Monster wielder{};
    Item weapon{};
    weapon.category = ItemCategory::Weapon;
    weapon.typeId = 4058;
    weapon.props[word::weapon::damage] = 33;
    generateMonsterWeapon(weapon, wielder);
    EXPECT_EQ(itemName(weapon), "Unknown mon weapon");
    // An unknown type gets the placeholder name, but its damage stays as the caller set it.
    EXPECT_EQ(weapon.props[word::weapon::damage], 33);

    Item armor{};
    armor.category = ItemCategory::Armor;
    armor.typeId = 3014;
    generateMonsterArmor(armor);
    EXPECT_EQ(itemName(armor), "Uknown mon armor");
}

TEST_F(MonsterCreation, EachAttributeDrawsItsShareThenItsDepthBonus) {
    level.levelNumber = 10;  // threat 40: the depth bonus b / 10 now counts, halves to even
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedRandom(seed);
        int x, y;
        do {
            x = randomRange(1, 78);
            y = randomRange(1, 78);
        } while (x == player.x && y == player.y);
        randomRange(1, 100);  // flee chance
        randomRange(1, 100);  // recovery chance
        randomRange(1, 8);    // heading
        // Like the three draws before it, this one is made only to keep the stream aligned. The
        // type does not affect the attribute draws that follow.
        randomRange(kFirstMonsterType, kLastMonsterType);
        const int attributes[5] = {player.strength, player.endurance, player.dexterity, player.agility,
                                   player.intelligence};
        int expected[5];
        for (int i = 0; i < 5; ++i) {
            const int a = randomRange(1, attributes[i]);
            const int b = randomRange(1, 40);
            // The sum is rounded, not the bonus alone. With a = 11 and b = 25 it is 13.5, which
            // goes to 14, whereas rounding 2.5 first would give 2 and a total of 13. With a = 10
            // the sum 12.5 goes down to 12.
            expected[i] = roundHalfEven(a + b / 10.0);
        }
        // These two draws follow the last attribute directly, so they also show that the
        // attributes used exactly ten draws.
        const int vision = randomRange(1, 43), scanDifficulty = randomRange(1, 100);

        seedRandom(seed);
        createMonster(2);
        const Monster& m = monsterSlot(2);
        EXPECT_EQ(m.strength, expected[0]);
        EXPECT_EQ(m.endurance, expected[1]);
        EXPECT_EQ(m.dexterity, expected[2]);
        EXPECT_EQ(m.agility, expected[3]);
        EXPECT_EQ(m.intelligence, expected[4]);
        EXPECT_EQ(m.vision, vision);
        EXPECT_EQ(m.scanDifficulty, scanDifficulty);
    }
}

// One whole creation with every bonus drawn (the crown makes the threat 102):
// the order of the draws of position, attributes, armor, weapon, shield,
// supplies and bonuses all show in these values.
TEST_F(MonsterCreation, CreationReplaysExactlyFromItsSeed) {
    level.levelNumber = 3;
    levelExitsOf(3) = 2;
    player.foundCrown = 1;
    seedRandom(51000);
    createMonster(1);
    const Monster& m = monsterSlot(1);
    // 2048 is both a magical type and a shield bearer, so this one monster covers the magic
    // bonuses and the shield as well.
    EXPECT_EQ(m.typeId, 2048);
    EXPECT_EQ(at(m), (Position{7, 2}));
    EXPECT_EQ((std::vector<int>{m.strength, m.endurance, m.dexterity, m.agility, m.intelligence}),
              (std::vector<int>{38, 51, 73, 48, 39}));
    EXPECT_EQ((std::vector<int>{m.defenseMod, m.toHitMod, m.strengthMod, m.enduranceMod, m.dexterityMod, m.agilityMod,
                                m.intelligenceMod, m.visionMod, m.magicToHitMod, m.magicDamageMod}),
              (std::vector<int>{8, 2, 7, 1, 2, 4, 8, 3, 6, 9}));
    // 38 + 51 from strength and endurance, plus their bonuses 7 and 1.
    EXPECT_EQ(m.maxHitPoints, 97);
    EXPECT_EQ(m.armor.typeId, 3006);
    EXPECT_EQ(m.armor.props[word::armor::armorClass], 7);
    EXPECT_EQ(m.weapon.typeId, 4034);
    EXPECT_EQ(m.weapon.props[word::weapon::toHitMod], 4);
    EXPECT_EQ(m.weapon.props[word::weapon::damageMod], 8);
    EXPECT_EQ(m.shield.typeId, 803);
    EXPECT_EQ(m.supplies.typeId, 102);
    // The next number in the stream matches only if creation used the expected number of draws,
    // which catches an extra draw at the end that no field would show. A deliberate change to the
    // draws means recording all these values again.
    EXPECT_EQ(randomK(), 6862);
}

TEST_F(MonsterCreation, ArmorDrawsDifficultyCurseThenItsThreeBonuses) {
    level.levelNumber = 12;  // 48 % chances
    levelExitsOf(12) = 2;
    int enchanted = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedRandom(seed);
        // The exits are added after the draw, giving 3 to 50. They do not raise the chances below,
        // which stay at 4 * 12 = 48.
        const int difficulty = randomRange(1, 48) + 2;
        const int cursed = percentChance(48);
        int bonus[3] = {0, 0, 0};
        // The three bonuses are drawn only when this chance succeeds, so the number of draws
        // varies with the seed. Comparing the next random number at the end checks both paths.
        if (percentChance(48)) {
            ++enchanted;
            for (int& b : bonus) b = randomRange(1, 10);
        }
        const int next = randomK();

        seedRandom(seed);
        Item item = made(ItemCategory::Armor, 3004, "", {});
        generateMonsterArmor(item);
        EXPECT_EQ(item.props[word::armor::difficulty], difficulty);
        EXPECT_EQ(item.props[word::armor::cursed], cursed);
        EXPECT_EQ(item.props[word::armor::defenseMod], bonus[0]);
        EXPECT_EQ(item.props[word::armor::defenseMagic], bonus[1]);
        EXPECT_EQ(item.props[word::armor::magicMod], bonus[2]);
        EXPECT_EQ(item.props[word::armor::armorClass], cursed ? -5 : 5);
        EXPECT_EQ(randomK(), next);
    }
    EXPECT_GT(enchanted, 0);
}

TEST_F(MonsterCreation, WeaponRedrawsItsZeroBonusesInOrderBeforeItsDamage) {
    level.levelNumber = 10;  // threat 40, 40 % chances
    Monster wielder{};
    int redraws = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedRandom(seed);
        const int difficulty = randomRange(1, 40);
        const int cursed = percentChance(40);
        int toHit = 0, damageBonus = 0;
        if (percentChance(40)) {
            // Weapon bonuses grow with the threat, here to 40 / 10 = 4 at most, while armor
            // bonuses run from 1 to 10 at any depth. Halves go to the even number: a draw of 25
            // gives 2, and 35 gives 4.
            toHit = roundHalfEven(randomRange(1, 40) / 10.0);
            damageBonus = roundHalfEven(randomRange(1, 40) / 10.0);
        }
        if (cursed) {
            // A cursed weapon redraws a bonus of 0 even if it was never enchanted. Each bonus is
            // redrawn and turned before the next is looked at, so to-hit always draws first. A
            // zero redrawn as 25 becomes 2 and ends as -2.
            for (int* bonus : {&toHit, &damageBonus}) {
                if (*bonus == 0) {
                    *bonus = roundHalfEven(randomRange(1, 40) / 10.0);
                    ++redraws;
                }
                *bonus = -*bonus;
            }
        }
        // Damage comes after the bonuses and any redraws, so its place in the stream depends on
        // them.
        const int damage = randomRange(1, 35);  // a Sting
        const int next = randomK();

        seedRandom(seed);
        Item item = made(ItemCategory::Weapon, 4055, "", {});
        generateMonsterWeapon(item, wielder);
        EXPECT_EQ(item.props[word::weapon::difficulty], difficulty);
        EXPECT_EQ(item.props[word::weapon::cursed], cursed);
        EXPECT_EQ(item.props[word::weapon::toHitMod], toHit);
        EXPECT_EQ(item.props[word::weapon::damageMod], damageBonus);
        EXPECT_EQ(item.props[word::weapon::damage], damage);
        EXPECT_EQ(itemName(item), "Sting");
        EXPECT_EQ(randomK(), next);
    }
    // Without at least one redraw among the seeds, the branch this test is about would have gone
    // unchecked.
    EXPECT_GT(redraws, 0);
}

TEST_F(MonsterCreation, ShieldDrawsItsCurseBeforeTheCatalogThenItsOwnBonuses) {
    level.levelNumber = 12;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedRandom(seed);
        // The curse chance is 10, not the depth's 48, and it is drawn first because the catalog
        // needs the result.
        const int cursed = percentChance(10);
        Item expected = made(ItemCategory::Shield, 805, "", {});
        // Runs the real catalog generator, so the test need not know how many draws it takes.
        // Armor class and difficulty must come through from it unchanged.
        generateShield(expected, cursed);
        // Stays at 0 when the chance fails, so the monster's shield must not keep a bonus set by
        // the catalog.
        int bonus[3] = {0, 0, 0};
        if (percentChance(48))
            for (int& b : bonus) b = randomRange(1, 10);
        const int next = randomK();

        seedRandom(seed);
        Item item = made(ItemCategory::Shield, 805, "", {});
        generateMonsterShield(item);
        EXPECT_EQ(item.props[word::shield::cursed], cursed);
        EXPECT_EQ(item.props[word::shield::armorClass], expected.props[word::shield::armorClass]);
        EXPECT_EQ(item.props[word::shield::difficulty], expected.props[word::shield::difficulty]);
        EXPECT_EQ(item.props[word::shield::defenseMod], bonus[0]);
        EXPECT_EQ(item.props[word::shield::defenseMagic], bonus[1]);
        EXPECT_EQ(item.props[word::shield::magicMod], bonus[2]);
        EXPECT_EQ(itemName(item), "Chain shld");
        EXPECT_EQ(randomK(), next);
    }
}

TEST_F(MonsterCreation, HumanoidArmorMayBeANaturalHide) {
    std::set<int> hides;
    createMany(600, [&](const Monster& m) {
        // Leaves only the lambda, skipping this monster. Three of the shield bearers are not held
        // to the armor range below.
        if (kShieldBearers.count(m.typeId) == 0 || m.typeId == 2009 || m.typeId == 2027 || m.typeId == 2050) return;
        EXPECT_GE(m.armor.typeId, 3001);
        EXPECT_LE(m.armor.typeId, 3013);
        // Types 3008 to 3013 count as hides. The test wants at least four of these six to appear,
        // not merely one.
        if (m.armor.typeId >= 3008) hides.insert(m.armor.typeId);
    });
    EXPECT_GT(hides.size(), 3u);
}

TEST_F(MonsterCreation, MayStandOnStairsAndWaterButNothingThatBlocks) {
    for (int x = 1; x <= 78; ++x) {
        for (int y = 1; y <= 78; ++y) {
            static constexpr std::int32_t kTiles[] = {
                TileCode::Wall,  TileCode::SecretWall, TileCode::DoorClosedNS, TileCode::DoorClosedEW,
                TileCode::Water, TileCode::StairsUp,   TileCode::StairsDown};
            // A step in x moves one place through the list and a step in y two, so walkable and
            // blocking tiles lie side by side across the map.
            level.tiles[cellIndex(x, y)] = kTiles[(x + 2 * y) % 7];
        }
    }
    std::set<int> tiles;
    createMany(300, [&](const Monster& m) { tiles.insert(level.tiles[cellIndex(m.x, m.y)]); });
    // Comparing whole sets demands that no blocking tile was ever used and that each of the three
    // walkable ones was used at least once.
    EXPECT_EQ(tiles, (std::set<int>{TileCode::Water, TileCode::StairsUp, TileCode::StairsDown}));
}

TEST_F(MonsterCreation, ExtremeSavedAttributesAreHeldToTheIntRange) {
    player.strength = player.endurance = std::numeric_limits<std::int32_t>::max();
    player.foundCrown = 1;
    createMany(100, [](const Monster& m) {
        // The leading 0LL makes every addition 64-bit. Adding the ints directly could overflow,
        // which is undefined. A true sum of 3000000000, for example, must be stored as 2147483647.
        const long long sum = 0LL + m.strength + m.endurance + m.strengthMod + m.enduranceMod;
        EXPECT_EQ(m.maxHitPoints, std::min<long long>(sum, std::numeric_limits<std::int32_t>::max()));
        // An attribute near the limit also gets a depth bonus added. If that wrapped around, the
        // value would be negative and fail here.
        EXPECT_GE(m.strength, 1);
        EXPECT_GE(m.endurance, 1);
    });
}
