/*
 * Builds a monster in a given slot from constexpr tables of types, armor and natural attacks.
 * createMonster drives the work: it finds a cell, rolls attributes from the player's own, equips
 * the chosen type, adds bonuses and finally sums the hit points. Odds and bonus sizes grow with
 * the current level through levelPercent and monsterThreat, which read the shared level and player
 * state. The steps depend on their order, since gear reads the rolled strength, supplies read the
 * weapon, and health reads the bonuses. The generate functions fill an item whose typeId the
 * caller has already set.
 */
#include "catalog/monster_catalog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "catalog/item_catalog.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/settings.h"
#include "state/table.h"

namespace {

// The monsters' own gear: natural hides and natural attacks.
constexpr std::int32_t kHide = 3008, kScales = 3009, kEnergy = 3010, kFur = 3011, kFeather = 3012, kRock = 3013;
// Natural attacks are numbered from 4050, just above the drawn weapons 4001..4049, so a type gets
// one only when its row names it. Drawn armor differs: its range includes the hides.
constexpr std::int32_t kBite = 4050, kClaw = 4051, kFist = 4052, kSpore = 4053;
constexpr std::int32_t kTeeth = 4054, kSting = 4055, kFlame = 4056, kMagic = 4057;

// Both are 0, so only the column tells them apart: D belongs under armor or weapon, W under range.
// The compiler would not notice a swap.
constexpr std::int32_t D = kDrawnGear, W = kRangeByWeapon;

// The egg name at the end of a row may be left out, and monsterName then falls back to the plain
// name.
constexpr std::array<MonsterTypeRow, kLastMonsterType - kFirstMonsterType + 1> kMonsterTypes{{
    {2001, "Dark Angel", 'A', 0x808069, D, D, true, W, true},
    {2002, "Giant Bat", 'B', 0xC0C0C0, kFur, kBite, false, W, false},
    {2003, "Giants Scorpion", 'C', 0xFFDEAD, kScales, kSting, false, W, false},
    {2004, "Dragon", 'D', 0x00C957, kScales, kFlame, false, W, true, "Vosk the Dragon"},
    {2005, "Elf Warrior", 'E', 0xFF7D40, D, D, true, W, false},
    {2006, "Wisp", 'F', 0xF5DEB3, kEnergy, kMagic, false, 6, true},
    {2007, "Giant", 'G', 0xFF7D40, D, D, true, W, false},
    {2008, "Harpy", 'H', 0xB0171F, kHide, kClaw, false, W, false},
    {2009, "Incubus", 'I', 0xD2B48C, kEnergy, D, true, W, false},
    {2010, "Jade Golem", 'J', 0x7CFC00, kRock, kFist, false, W, false},
    {2011, "Kraken", 'K', 0xFFD700, kHide, kClaw, false, W, false},
    {2012, "Lamia", 'L', 0xFF7D40, kFur, kBite, false, W, false},
    {2013, "Manticore", 'M', 0xE38217, kScales, kSting, false, W, false},
    {2014, "Naga", 'N', 0xA39480, D, D, true, W, false},
    {2015, "Ogre", 'O', 0xFF7D40, D, D, true, W, false},
    {2016, "Phantom Fungus", 'P', 0x6EFF70, kFur, kSpore, false, W, false, "Brel the Phantom Fungus"},
    {2017, "Quorn", 'Q', 0xAFEEEE, kFeather, kMagic, false, 4, true},
    {2018, "Rock Golem", 'R', 0x733D1A, kRock, kFist, false, W, false},
    {2019, "Skeleton", 'S', 0xFDF5E6, D, D, true, W, false},
    {2020, "Troll", 'T', 0xFF7D40, D, D, true, W, false, "Tarsk the Troll"},
    {2021, "Uruk", 'U', 0x7FFFD4, D, D, true, W, false},
    {2022, "Vampire", 'V', 0x964514, kEnergy, kBite, false, W, true},
    {2023, "Wombat", 'W', 0xFFA812, kFur, kClaw, false, W, false, "Ruvo the Wombat"},
    {2024, "Xerth", 'X', 0x2E0854, D, D, true, W, false},
    {2025, "Yeek", 'Y', 0xE3CF57, kFur, kBite, false, W, false},
    {2026, "Zombie", 'Z', 0xE38217, D, D, true, W, true},
    {2027, "Flame Angel", 'a', 0xFFFFE0, kEnergy, D, true, W, true, "Vyxa the Flame Angel"},
    {2028, "WereBear", 'b', 0xDB2929, kHide, kBite, false, W, true},
    {2029, "Giant Centipede", 'c', 0xB8860B, kScales, kSting, false, W, false},
    {2030, "Demon Spawn", 'd', 0xFF6347, D, D, true, W, true},
    {2031, "Elemental", 'e', 0xFF030D, kEnergy, kMagic, false, 8, true},
    {2032, "Flame Golem", 'f', 0xFFA812, kRock, kFlame, false, 10, true},
    {2033, "Golem", 'g', 0x3B5E2B, D, D, true, W, false},
    {2034, "Hobgoblin", 'h', 0x8A3324, D, D, true, W, false},
    {2035, "Interloper", 'i', 0xFF7D40, D, D, true, W, false},
    {2036, "Roving Jelly", 'j', 0xDDA0DD, kFur, kSpore, false, 4, false},
    {2037, "Kobold", 'k', 0xDB7093, D, D, true, W, false},
    {2038, "Lich", 'l', 0xFF7D40, D, D, true, W, false},
    {2039, "Mage", 'm', 0xFF7D40, kEnergy, kMagic, false, 10, true},
    {2040, "Nazgul", 'n', 0x778899, D, D, true, W, true},
    {2041, "Orc", 'o', 0xFF6103, D, D, true, W, false},
    {2042, "Pulsing Eye", 'p', 0xFFA07A, kScales, kFlame, false, 6, false},
    {2043, "Twin-Head", 'q', 0xFF7D40, D, D, true, W, false},
    {2044, "Rogue", 'r', 0xFF7D40, D, D, true, W, false},
    {2045, "Shurik", 's', 0x91219E, D, D, true, W, false},
    {2046, "Giant Tarantula", 't', 0x808A87, kHide, kSting, false, W, false},
    {2047, "Giant Beetle", 'u', 0xF0E68C, kScales, kBite, false, W, false},
    {2048, "Varghoul", 'v', 0xF0F8FF, D, D, true, W, true},
    {2049, "Wraith", 'w', 0x385E0F, kEnergy, kMagic, false, 10, true},
    {2050, "Xorn", 'x', 0xE3701A, kFeather, D, true, W, false},
    {2051, "Yekki", 'y', 0xFFFACD, kFur, kClaw, false, W, false},
    {2052, "Griffon", 'z', 0x0AC92B, kFeather, kBite, false, W, false},
}};

// Checks that row i holds type kFirstMonsterType + i, so index 5 must be 2006. A missing row would
// also fail, because the array would be padded with a typeId of 0.
constexpr bool typesInOrder() {
    for (std::size_t i = 0; i < kMonsterTypes.size(); ++i) {
        if (kMonsterTypes[i].typeId != kFirstMonsterType + static_cast<std::int32_t>(i)) return false;
    }
    return true;
}
// createMonster relies on this: it dereferences the row of a drawn type without a null check,
// which holds only while no number in the range lacks a row.
static_assert(typesInOrder(), "one row per type, in order");

// Monster armor keeps its own names (3001 lacks the player row's leading space);
// 3001..3007 take their values from the player counterpart's row, natural hides
// set only a name and an armor class.
struct MonsterArmorRow {
    std::int32_t typeId;
    std::string_view name;
    // Read only when the armor has no player counterpart.
    std::int32_t naturalArmorClass;
};

// A placeholder that is never tested: generateMonsterArmor decides by whether a counterpart row is
// found, not by this value.
constexpr std::int32_t kFromCounterpart = 0;

// equipMonster draws between the first and last typeId here, so the rows must stay ascending and
// without gaps; a skipped number could be drawn and would find no row.
constexpr std::array<MonsterArmorRow, 13> kMonsterArmor{{
    {3001, "Leather Armor", kFromCounterpart},
    {3002, "Cuirboli Armor", kFromCounterpart},
    {3003, "Ring Armor", kFromCounterpart},
    {3004, "Brigantine Armor", kFromCounterpart},
    {3005, "Chain Armor", kFromCounterpart},
    {3006, "Scale Armor", kFromCounterpart},
    {3007, "Plate Armor", kFromCounterpart},
    {kHide, "Hide Armor", 3},
    {kScales, "Scales Armor", 4},
    {kEnergy, "Energy Armor", 9},
    {kFur, "Fur Armor", 1},
    {kFeather, "Feather Armor", 2},
    {kRock, "Rock Armor", 10},
}};

// A damage cap of kCapByStrength is the wielder's strength / 4.
constexpr std::int32_t kCapByStrength = -1;

// The damage is drawn once from 1..damageCap when the weapon is generated, and that one number is
// stored in the item. Two monsters with the same attack can therefore differ.
struct NaturalAttackRow {
    std::int32_t typeId;
    std::string_view name;
    std::int32_t damageCap;
};

constexpr std::array<NaturalAttackRow, 8> kNaturalAttacks{{
    {kBite, "Bite", 20},
    {kClaw, "Claw", 10},
    {kFist, "Fist", kCapByStrength},
    {kSpore, "Spore", 5},
    {kTeeth, "Teeth", 25},
    {kSting, "Sting", 35},
    {kFlame, "Flame", 40},
    {kMagic, "Magic", 50},
}};

// A tenth of a draw from 1..t, as every monster bonus is sized.
int tenthOfThreatDraw(int t) { return roundHalfEven(randomRange(1, t) / 10.0); }

// Four points per level: level 5 gives 20, and level 25 reaches 100.
int levelPercent() { return 4 * level.levelNumber; }

// The player's attribute sets the scale and the threat adds a tenth of its own draw. With
// attribute 80 and t 25, draws of 40 and 17 give 41.7, stored as 42. Separate locals fix the order
// of the two draws, which the operands of a single sum would not.
int drawnAttribute(int playerAttribute, int t) {
    const int a = randomRange(1, playerAttribute);
    const int b = randomRange(1, t);
    return roundHalfEven(a + b / 10.0);
}

// A monster's attributes follow the player's, which have no upper limit in a
// long game, so its health is summed wide and held at the int32 ends.
int sumOfHealth(const Monster& m) {
    // The first operand is widened, so each addition runs in 64 bits; plain int additions could
    // overflow before heldToInt32 saw the result.
    return heldToInt32(std::int64_t{m.strength} + m.endurance + m.strengthMod + m.enduranceMod);
}

void rollAttributes(Monster& m, int t) {
    m.strength = drawnAttribute(player.strength, t);
    m.endurance = drawnAttribute(player.endurance, t);
    m.dexterity = drawnAttribute(player.dexterity, t);
    m.agility = drawnAttribute(player.agility, t);
    m.intelligence = drawnAttribute(player.intelligence, t);
}

// Expects typeId and strength to be set already, as a Fist takes its damage from strength. The
// weapon comes before the shield, which depends on its hands, and before the supplies, which
// depend on its type.
void equipMonster(int slot, const MonsterTypeRow& type) {
    Monster& m = monsterSlot(slot);
    m.armor.category = ItemCategory::Armor;
    m.armor.typeId =
        type.armor != kDrawnGear ? type.armor : randomRange(kMonsterArmor.front().typeId, kMonsterArmor.back().typeId);
    generateMonsterArmor(m.armor);

    m.weapon.category = ItemCategory::Weapon;
    m.weapon.typeId = type.weapon != kDrawnGear ? type.weapon : randomRange(kFirstMonsterWeapon, kLastMonsterWeapon);
    generateMonsterWeapon(m.weapon, m);

    // hands was just filled in by generateMonsterWeapon. Natural attacks store 2 there, so they
    // never bring a shield.
    if (type.shieldIfOneHanded && m.weapon.props[word::weapon::hands] == 1) {
        m.shield.category = ItemCategory::Shield;
        m.shield.typeId = randomTypeId(ItemCategory::Shield);
        generateMonsterShield(m.shield);
    }

    generateMonsterSupplies(slot);
    // Must follow generateMonsterSupplies, which sets attackRange in both of its branches. A Wisp
    // ends with 6 whatever that call stored.
    if (type.range != kRangeByWeapon) m.attackRange = type.range;
    if (type.magical) m.magical = 1;
}

// Needs equipMonster to have run, since the magic bonuses depend on magical. When the chance
// fails, only defenseMod and toHitMod have been written; the caller must have zeroed the others.
void rollBonuses(Monster& m, int t) {
    m.defenseMod = m.toHitMod = 0;
    if (!percentChance(t)) return;
    // Each bonus has its own draw and can still be 0: with t at 30, a draw of 17 gives 2, but a
    // draw of 3 gives 0.
    m.defenseMod = tenthOfThreatDraw(t);
    m.toHitMod = tenthOfThreatDraw(t);
    m.strengthMod = tenthOfThreatDraw(t);
    m.enduranceMod = tenthOfThreatDraw(t);
    m.dexterityMod = tenthOfThreatDraw(t);
    m.agilityMod = tenthOfThreatDraw(t);
    m.intelligenceMod = tenthOfThreatDraw(t);
    m.visionMod = tenthOfThreatDraw(t);
    if (m.magical == 1) {
        m.magicToHitMod = tenthOfThreatDraw(t);
        m.magicDamageMod = tenthOfThreatDraw(t);
    }
}

// A cursed weapon's bonus turns against it; one that came out 0 gets one more draw.
int cursedWeaponBonus(int bonus, int t) {
    // A bonus of 2 becomes -2. The second draw may round to 0 as well, and then the bonus stays 0.
    if (bonus == 0) bonus = tenthOfThreatDraw(t);
    return -bonus;
}

}  // namespace

// Sizes attributes, bonuses and their odds. Level 6 with 3 exits gives 27; once the crown is found
// the level no longer counts, and the same 3 exits give 103.
int monsterThreat() {
    if (player.foundCrown == 1) return exitsOfCurrentDepth() + 100;
    return 4 * level.levelNumber + exitsOfCurrentDepth();
}

// The pointer refers to the static table, so it stays valid for the whole run and nobody frees it.
const MonsterTypeRow* monsterType(int typeId) { return rowWhere(kMonsterTypes, &MonsterTypeRow::typeId, typeId); }

// An unknown typeId gives an empty string. In egg mode type 2020 shows its egg name, while a type
// without one, such as the Wisp, keeps its plain name.
std::string monsterName(const Monster& monster) {
    const MonsterTypeRow* type = monsterType(monster.typeId);
    if (type == nullptr) return {};
    return std::string(settings.eggMode != 0 && !type->eggName.empty() ? type->eggName : type->name);
}

// Returns without touching the slot when the number is no monster slot or no cell is found, so a
// caller cannot assume that a monster was made. The cell is drawn within 1..kMapSize - 2, which
// leaves out the outermost rows and columns.
void createMonster(int slot) {
    if (!isMonsterSlot(slot)) return;
    // A level without an open cell gets no monster.
    const std::optional<Position> cell = drawCellWhere(1, kMapSize - 2, monsterCanEnter);
    if (!cell) return;
    Monster& m = monsterSlot(slot);
    const int t = monsterThreat();

    m.fleeChance = randomRange(1, 100);
    m.regenChance = randomRange(1, 100);
    // equipMonster only ever sets magical to 1, and rollBonuses writes the magic bonuses only for
    // magical monsters, so values from the slot's earlier use would otherwise survive.
    m.magical = 0;
    m.magicToHitMod = 0;
    m.magicDamageMod = 0;
    m.heading = randomRange(1, 8);
    m.x = cell->x;
    m.y = cell->y;
    m.typeId = randomRange(kFirstMonsterType, kLastMonsterType);

    rollAttributes(m, t);
    m.vision = randomRange(1, 43);
    m.scanDifficulty = randomRange(1, 100);
    m.experience = m.totalExperience = 0;
    // Cleared here because rollBonuses may return before it writes them, and the health sum below
    // reads two of them.
    m.strengthMod = m.enduranceMod = m.dexterityMod = m.agilityMod = 0;
    m.intelligenceMod = m.visionMod = 0;

    equipMonster(slot, *monsterType(m.typeId));
    rollBonuses(m, t);
    // Comes last so that the strength and endurance bonuses count: 42 + 30 with bonuses 2 and 1
    // gives 75.
    m.maxHitPoints = m.hitPoints = sumOfHealth(m);
}

// Curse and enchantment are separate rolls at the same odds, so one armor can have both; the curse
// then flips the armor class but leaves the three bonuses positive.
void generateMonsterArmor(Item& item) {
    std::string_view name = "Uknown mon armor";
    item.props[word::armor::difficulty] = difficultyRoll(0);
    item.props[word::armor::evaluated] = 0;
    item.props[word::armor::cursed] = percentChance(levelPercent());

    const bool enchanted = percentChance(levelPercent()) != 0;
    item.props[word::armor::defenseMod] = enchanted ? randomRange(1, 10) : 0;
    item.props[word::armor::defenseMagic] = enchanted ? randomRange(1, 10) : 0;
    item.props[word::armor::magicMod] = enchanted ? randomRange(1, 10) : 0;

    if (const MonsterArmorRow* row = rowWhere(kMonsterArmor, &MonsterArmorRow::typeId, item.typeId)) {
        name = row->name;
        // The counterpart's row wins over the monster's own row for the numbers, while the name
        // still comes from the monster's row.
        if (const catalog::ArmorRow* counterpart = armorRow(playerCounterpart(item))) {
            item.props[word::armor::armorClass] = counterpart->armorClass;
            item.props[word::armor::strengthNeeded] = counterpart->strengthNeeded;
            item.props[word::armor::weight] = counterpart->weight;
        } else {
            item.props[word::armor::armorClass] = row->naturalArmorClass;
        }
    }
    // Has to follow the lookup that sets the armor class: a cursed Rock Armor goes from 10 to -10.
    if (item.props[word::armor::cursed] != 0) {
        item.props[word::armor::armorClass] = -item.props[word::armor::armorClass];
    }
    setItemName(item, name);
}

// Reads the monster's strength for a Fist, so attributes must be rolled first. A typeId found in
// neither table keeps the fallback name, and its hands and damage are not written here.
void generateMonsterWeapon(Item& item, Monster& monster) {
    std::string_view name = "Unknown mon weapon";
    const int t = monsterThreat();
    item.props[word::weapon::difficulty] = difficultyRoll(0);
    item.props[word::weapon::evaluated] = 0;
    item.props[word::weapon::cursed] = percentChance(levelPercent());

    // References into props, so the assignments below change the item directly.
    int& toHit = item.props[word::weapon::toHitMod];
    int& damageBonus = item.props[word::weapon::damageMod];
    toHit = damageBonus = 0;
    if (percentChance(t)) {
        toHit = tenthOfThreatDraw(t);
        damageBonus = tenthOfThreatDraw(t);
    }
    // Runs even when the chance above failed: both bonuses are then 0, and cursedWeaponBonus draws
    // a penalty for each.
    if (item.props[word::weapon::cursed] != 0) {
        toHit = cursedWeaponBonus(toHit, t);
        damageBonus = cursedWeaponBonus(damageBonus, t);
    }

    if (const catalog::WeaponRow* counterpart = weaponRow(playerCounterpart(item))) {
        name = counterpart->name;
        item.props[word::weapon::hands] = counterpart->hands;
        item.props[word::weapon::damage] = counterpart->damage;
        item.props[word::weapon::strengthNeeded] = counterpart->strengthNeeded;
        item.props[word::weapon::skill] = counterpart->skill;
        item.props[word::weapon::weight] = counterpart->weight;
    } else if (const NaturalAttackRow* row = rowWhere(kNaturalAttacks, &NaturalAttackRow::typeId, item.typeId)) {
        name = row->name;
        // Integer division: strength 42 gives a cap of 10, so the damage is 1..10. Later changes
        // to strength do not alter the stored damage.
        const int cap = row->damageCap == kCapByStrength ? monster.strength / 4 : row->damageCap;
        item.props[word::weapon::hands] = 2;
        item.props[word::weapon::damage] = randomRange(1, cap);
    }
    setItemName(item, name);
}

// The curse has a flat chance of 10, unlike armor and weapons, whose odds rise with the level.
void generateMonsterShield(Item& item) {
    const int cursed = percentChance(10);
    generateShield(item, cursed);
    // A monster's shield bonuses come from the depth alone and never carry the curse.
    const bool enchanted = percentChance(levelPercent()) != 0;
    // Written after generateShield so that these values are the ones that remain.
    item.props[word::shield::defenseMod] = enchanted ? randomRange(1, 10) : 0;
    item.props[word::shield::defenseMagic] = enchanted ? randomRange(1, 10) : 0;
    item.props[word::shield::magicMod] = enchanted ? randomRange(1, 10) : 0;
}

// Reads m.weapon, so the weapon must be generated first. It also decides attackRange, not just the
// supplies.
void generateMonsterSupplies(int slot) {
    if (!isMonsterSlot(slot)) return;
    Monster& m = monsterSlot(slot);
    clearItem(m.supplies);
    // A launcher comes with a stack of its ammunition, loot only: the monster's shots never spend it.
    const catalog::WeaponRow* launcher = weaponRow(playerCounterpart(m.weapon));
    // A weapon can have a player row and still use no ammunition; it then takes the other branch,
    // as does a weapon without a row, and gets a random supply and range 1.
    if (launcher != nullptr && launcher->ammunition != 0) {
        m.supplies.category = ItemCategory::Ammunition;
        m.supplies.typeId = launcher->ammunition;
        generateAmmunition(m.supplies);
        m.attackRange = launcher->monsterRange;
    } else {
        m.supplies.category = ItemCategory::Supply;
        m.supplies.typeId = randomTypeId(ItemCategory::Supply);
        generateSupply(m.supplies);
        m.attackRange = 1;
    }
}
