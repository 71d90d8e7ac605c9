/*
 * Fills items from the catalog tables and answers lookups by type number. Random loot runs from
 * scatterItems through placeRandomItem, which draws a category and a type, to generateItem, which
 * picks the category's generator. A generator copies fixed values from the catalog row, rolls the
 * rest and stores the name. The global level supplies the floor cells and, through its number, the
 * size of many rolls. An item's category must be set before generateItem is called, since that
 * alone selects the generator.
 */
#include "catalog/item_catalog.h"

#include "state/rolls.h"
#include "state/table.h"

using namespace catalog;

namespace {

// The map looks spread out by kind, so a lookup during a render is one read.
struct KindLook {
    // Stays false for numbers no table holds, which lets itemLook tell a gap from a real look.
    bool known = false;
    MapLook look{};
};

// The last scroll number, 1022, sizes the look table. A table entry numbered above it would index
// past the array and stop the compile-time build, so a new higher range must raise this.
constexpr int kHighestKind = kScrolls.back().typeId;

constexpr std::array<KindLook, kHighestKind + 1> spreadItemLooks() {
    std::array<KindLook, kHighestKind + 1> byKind{};
    // A later put replaces an earlier one, so a number used by two tables would keep only the look
    // written last.
    const auto put = [&byKind](std::int32_t kind, MapLook look) {
        byKind[static_cast<std::size_t>(kind)] = {true, look};
    };
    for (const SupplyRow& row : kSupplies) put(row.typeId, row.look);
    for (const JewelRow& row : kNecklaces) put(row.typeId, {kNecklaceGlyph, row.color});
    for (const PotionRow& row : kPotions) put(row.typeId, {kPotionGlyph, row.color});
    for (const JewelRow& row : kRings) put(row.typeId, {kRingGlyph, row.color});
    for (const NamedType& row : kWands) put(row.typeId, kWandLook);
    for (const WeaponRow& row : kWeapons) put(row.typeId, {row.glyph, kWeaponColor});
    for (const ArmorRow& row : kArmors) put(row.armorTypeId, kArmorLook);
    for (const LightRow& row : kLights) put(row.typeId, {row.glyph, kLightColor});
    for (const AmmunitionRow& row : kAmmunition) put(row.typeId, row.look);
    // The armor table is walked a second time because each row holds two kinds: the row of 701
    // also describes shield 801.
    for (const ArmorRow& row : kArmors) put(row.shieldTypeId, kShieldLook);
    for (const ScrollRow& row : kScrolls) put(row.typeId, kScrollLook);
    // Quest items have no type number, so their category serves as the kind and must not coincide
    // with a type number.
    for (const QuestItemRow& row : kQuestItems) put(row.category, row.look);
    return byKind;
}

// Computed at compile time, so no start-up code has to run before the first itemLook.
constexpr std::array<KindLook, kHighestKind + 1> kLookByKind = spreadItemLooks();

// The type numbers of one category, with both ends included.
struct TypeRange {
    std::int32_t category;
    std::int32_t first;
    std::int32_t last;
};

// Taking the ends from front and back works only while each table is in ascending order without
// gaps, which the assertions below enforce.
constexpr std::array<TypeRange, 11> kTypeRanges{{
    {ItemCategory::Supply, kSupplies.front().typeId, kSupplies.back().typeId},
    {ItemCategory::Necklace, kNecklaces.front().typeId, kNecklaces.back().typeId},
    {ItemCategory::Potion, kPotions.front().typeId, kPotions.back().typeId},
    {ItemCategory::Ring, kRings.front().typeId, kRings.back().typeId},
    {ItemCategory::Wand, kWands.front().typeId, kWands.back().typeId},
    {ItemCategory::Weapon, kWeapons.front().typeId, kWeapons.back().typeId},
    {ItemCategory::Armor, kArmors.front().armorTypeId, kArmors.back().armorTypeId},
    {ItemCategory::Light, kLights.front().typeId, kLights.back().typeId},
    {ItemCategory::Ammunition, kAmmunition.front().typeId, kAmmunition.back().typeId},
    {ItemCategory::Shield, kArmors.front().shieldTypeId, kArmors.back().shieldTypeId},
    {ItemCategory::Scroll, kScrolls.front().typeId, kScrolls.back().typeId},
}};

// Null for a category that has no type numbers of its own, such as an empty cell or a quest item.
const TypeRange* typeRange(int category) { return rowWhere(kTypeRanges, &TypeRange::category, category); }

// Each table numbers its rows without gaps, so a number within a range always has its row.
template <typename Row>
constexpr bool numberedWithoutGaps(const auto& table, std::int32_t Row::*key) {
    for (std::size_t i = 1; i < table.size(); ++i) {
        // Duplicates and descending numbers fail as well: after 101 only 102 is accepted.
        if (table[i].*key != table[i - 1].*key + 1) return false;
    }
    return true;
}
// Generators dereference looked-up rows without a null check, relying on every number in a range
// having a row. A gap would turn a random draw into a null pointer. The wand table has a single
// row and so needs no assertion.
static_assert(numberedWithoutGaps(kSupplies, &SupplyRow::typeId));
static_assert(numberedWithoutGaps(kNecklaces, &JewelRow::typeId));
static_assert(numberedWithoutGaps(kRings, &JewelRow::typeId));
static_assert(numberedWithoutGaps(kPotions, &PotionRow::typeId));
static_assert(numberedWithoutGaps(kWeapons, &WeaponRow::typeId));
// Armor rows carry two numberings, and both must be gapless because armor and shields are drawn
// separately.
static_assert(numberedWithoutGaps(kArmors, &ArmorRow::armorTypeId));
static_assert(numberedWithoutGaps(kArmors, &ArmorRow::shieldTypeId));
static_assert(numberedWithoutGaps(kLights, &LightRow::typeId));
static_assert(numberedWithoutGaps(kAmmunition, &AmmunitionRow::typeId));
static_assert(numberedWithoutGaps(kScrolls, &ScrollRow::typeId));

// A type number the category does not have is replaced by a fair draw of one it has.
void forceTypeId(Item& item, int category) {
    // Dereferenced unchecked, so category must be one of those in kTypeRanges.
    const TypeRange& range = *typeRange(category);
    // A valid number is kept and costs no random draw. Type 650 forced to armor is replaced by one
    // of 701 to 707.
    if (item.typeId < range.first || item.typeId > range.last) item.typeId = randomRange(range.first, range.last);
}

// Sets the category too, so a generator called directly still leaves category and type in
// agreement.
void forceType(Item& item, int category) {
    item.category = category;
    forceTypeId(item, category);
}

// Bonus chances grow by 4 percentage points a level, bonus sizes with the level.
int bonusChance() { return level.levelNumber * 4; }

// Shared by necklaces and rings, which differ in table, weight and fallback name. The type is not
// forced into range here; an unknown one is handled after the rolls. Difficulty must be rolled
// first because it bounds the modifier and adds to the worth.
void generateJewel(Item& item, const std::array<JewelRow, 8>& table, std::int32_t weight,
                   std::string_view unknownName) {
    std::int32_t* w = item.props;
    w[word::jewel::difficulty] = difficultyRoll(0);
    w[word::jewel::evaluated] = 0;
    w[word::jewel::magic] = 0;
    w[word::jewel::weight] = weight;
    w[word::jewel::cursed] = percentChance(10);
    const int kinds = static_cast<int>(kBonusKinds.size());
    // A cursed jewel always has a bonus kind and a negative modifier; only an uncursed one depends
    // on the level's bonus chance.
    if (w[word::jewel::cursed] == 1) {
        w[word::jewel::magic] = 1;
        w[word::jewel::bonusKind] = randomRange(1, kinds);
        w[word::jewel::modifier] = -randomRange(1, w[word::jewel::difficulty]);
    } else if (percentChance(bonusChance()) == 1) {
        w[word::jewel::magic] = 1;
        w[word::jewel::bonusKind] = randomRange(1, kinds);
        w[word::jewel::modifier] = randomRange(1, w[word::jewel::difficulty]);
    } else {
        // Written explicitly because the words may still hold values from an earlier item.
        w[word::jewel::bonusKind] = 0;
        w[word::jewel::modifier] = 0;
    }
    const JewelRow* row = rowWhere(table, &JewelRow::typeId, item.typeId);
    if (row == nullptr) {
        // Nothing to be worth: an evaluation must not pay a leftover word.
        w[word::jewel::expValue] = 0;
        setItemName(item, unknownName);
        return;
    }
    w[word::jewel::expValue] = randomRange(1, row->worthBound) + w[word::jewel::difficulty];
    // Cursed jewels count as magic too. A Ruby Necklace that draws 30 of its 50 with difficulty 4
    // is worth 34, or 340 when magic.
    if (w[word::jewel::magic] == 1) w[word::jewel::expValue] *= 10;
    setItemName(item, row->name);
}

// Armor and shields share this routine. category and at must belong together, since one selects
// the row and the other the words to write; bonusScale multiplies each rolled bonus.
void generateProtection(Item& item, int cursed, int category, const ProtectionWords& at, int bonusScale) {
    forceType(item, category);
    std::int32_t* w = item.props;
    w[at.difficulty] = difficultyRoll(0);
    w[at.evaluated] = 0;
    w[at.cursed] = cursed != 0 ? 1 : 0;
    // Each bonus has its own chance and size. At level 3 the chance is 12 percent, and a hit gives
    // 1 to 3 for a shield or 10, 20 or 30 for armor.
    for (const int bonus : {at.defenseMod, at.defenseMagic, at.magicMod}) {
        w[bonus] = 0;
        if (percentChance(bonusChance()) == 1) w[bonus] = randomRange(1, level.levelNumber) * bonusScale;
    }
    if (w[at.cursed] == 1) {
        // The curse flips the sign after rolling, so a bonus that was not granted stays 0.
        for (const int bonus : {at.defenseMod, at.defenseMagic, at.magicMod}) w[bonus] = -w[bonus];
    }
    const bool isArmor = category == ItemCategory::Armor;
    // The row exists because forceType has already put the type number in range; looking it up
    // earlier could give null.
    const ArmorRow& row = *(isArmor ? armorRow(item.typeId) : shieldRow(item.typeId));
    // Unlike a weapon's damage, the base value is reversed by a curse as well: plate goes from 8
    // to -8.
    w[at.armorClass] = w[at.cursed] == 1 ? -row.armorClass : row.armorClass;
    w[at.strengthNeeded] = row.strengthNeeded;
    w[at.weight] = row.weight;
    setItemName(item, isArmor ? row.armorName : row.shieldName);
}

// Tests the ground only; scatterItems checks separately whether an item already lies there.
bool takesScatteredItem(int x, int y) { return isOpenGround(level.tiles[cellIndex(x, y)]); }

// Indexed by category; only weapons, armor and shields take the caller's curse.
using Generator = void (*)(Item&, int cursed);
// The order must follow the ItemCategory numbers, and slot 0 is null because generateItem never
// dispatches it. Jewels and potions ignore the passed curse and roll their own.
constexpr std::array<Generator, 12> kGenerators{
    nullptr,
    [](Item& item, int) { generateSupply(item); },
    [](Item& item, int) { generateNecklace(item); },
    [](Item& item, int) { generatePotion(item, 0); },
    [](Item& item, int) { generateRing(item); },
    [](Item& item, int) { generateWand(item); },
    [](Item& item, int cursed) { generateWeapon(item, cursed); },
    [](Item& item, int cursed) { generateArmor(item, cursed); },
    [](Item& item, int) { generateLight(item); },
    [](Item& item, int) { generateAmmunition(item); },
    [](Item& item, int cursed) { generateShield(item, cursed); },
    [](Item& item, int) { generateScroll(item); },
};

}  // namespace

const MapLook* itemLook(int kind) {
    // Rejects numbers outside the table before the index is formed; gaps inside it are caught by
    // the known flag.
    if (kind < 0 || kind > kHighestKind) return nullptr;
    const KindLook& entry = kLookByKind[static_cast<std::size_t>(kind)];
    return entry.known ? &entry.look : nullptr;
}

const SupplyRow* supplyRow(int typeId) { return rowWhere(kSupplies, &SupplyRow::typeId, typeId); }
const WeaponRow* weaponRow(int typeId) { return rowWhere(kWeapons, &WeaponRow::typeId, typeId); }
const ArmorRow* armorRow(int typeId) { return rowWhere(kArmors, &ArmorRow::armorTypeId, typeId); }
// Searches the same rows as armorRow by the other number, so 703 and 803 return the same row.
const ArmorRow* shieldRow(int typeId) { return rowWhere(kArmors, &ArmorRow::shieldTypeId, typeId); }
const LightRow* lightRow(int typeId) { return rowWhere(kLights, &LightRow::typeId, typeId); }
const ScrollRow* scrollRow(int typeId) { return rowWhere(kScrolls, &ScrollRow::typeId, typeId); }

bool isFood(int typeId) {
    const SupplyRow* row = supplyRow(typeId);
    // An unknown number is neither food nor coins, so isFood being false does not imply coins.
    return row != nullptr && row->coinMultiple == 0;
}

bool isCoins(int typeId) {
    const SupplyRow* row = supplyRow(typeId);
    return row != nullptr && row->coinMultiple > 0;
}

// The result is a pointer to a member, to be applied to a Player after a null check; code 0, a
// jewel without a bonus, gives null.
std::int32_t Player::*bonusKindField(int code) {
    const BonusKindRow* row = rowWhere(kBonusKinds, &BonusKindRow::code, code);
    return row != nullptr ? row->field : nullptr;
}

std::string_view bonusKindLabel(int code) {
    const BonusKindRow* row = rowWhere(kBonusKinds, &BonusKindRow::code, code);
    return row != nullptr ? row->label : std::string_view{};
}

int ammunitionForLauncher(int weaponTypeId) {
    const WeaponRow* row = weaponRow(weaponTypeId);
    // A Short Bow, 643, gives 72 for arrows; a Club and an unknown number both give 0.
    return row != nullptr ? row->ammunition : 0;
}

int playerCounterpart(const Item& item) {
    const std::int32_t t = item.typeId;
    // The offset within the monster range is carried over to the player range: 4043 - 4001 + 601 =
    // 643. This holds only while both follow the same order without gaps.
    if (t >= kFirstMonsterWeapon && t <= kLastMonsterWeapon) return t - kFirstMonsterWeapon + kWeapons.front().typeId;
    if (t >= kFirstMonsterArmor && t <= kLastMonsterArmor) return t - kFirstMonsterArmor + kArmors.front().armorTypeId;
    return 0;
}

void scatterItems() {
    // Placing items leaves the ground as it is, so a level without open ground
    // gets none in any attempt.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::optional<Position> cell = drawCellWhere(1, kMapSize - 1, takesScatteredItem);
        if (!cell) return;
        // placeRandomItem overwrites whatever lies in the cell, so this test is what protects an
        // item already there.
        if (level.floorItems[cellIndex(cell->x, cell->y)].category == ItemCategory::Empty) {
            placeRandomItem(cell->x, cell->y);
        }
    }
}

void placeRandomItem(int x, int y) {
    if (!onMap(x, y)) return;
    Item& cell = level.floorItems[cellIndex(x, y)];
    // The category goes into the cell first because generateItem reads it from there. Drawing
    // between the two ends requires the categories from Supply to Scroll to be numbered
    // consecutively.
    cell.category = randomRange(ItemCategory::Supply, ItemCategory::Scroll);
    const int typeId = randomTypeId(cell.category);
    generateItem(typeId, cell);
}

int randomTypeId(int category) {
    const TypeRange* range = typeRange(category);
    // Returns 0, which no catalog table uses as a type number, when the category has no range.
    return range != nullptr ? randomRange(range->first, range->last) : 0;
}

void generateItem(int typeId, Item& item) {
    // Rolled before the category check and for every category, so moving it would change the
    // sequence of random draws that follows.
    const int cursed = percentChance(10);
    // Keeps the index within kGenerators and away from its null slot; a rejected item is left
    // unchanged.
    if (item.category < ItemCategory::Supply || item.category > ItemCategory::Scroll) return;
    item.typeId = typeId;
    kGenerators[static_cast<std::size_t>(item.category)](item, cursed);
}

void generateSupply(Item& item) {
    const SupplyRow* row = supplyRow(item.typeId);
    // Supplies are not forced into range: an unknown type gets only a name and its other words
    // stay as they were.
    if (row == nullptr) {
        setItemName(item, "Uknown supply");
        return;
    }
    std::int32_t* w = item.props;
    w[word::supply::quantity] = row->quantity;
    w[word::supply::weight] = row->weight;
    // Coins replace the row's zero quantity and weight. A bag at level 4 that draws 3 holds 3 x 5
    // = 15 coins and weighs 15.
    if (row->coinMultiple > 0) {
        w[word::supply::quantity] = randomRange(1, level.levelNumber) * row->coinMultiple;
        w[word::supply::weight] = w[word::supply::quantity];
    }
    w[word::supply::evaluated] = row->evaluated;
    w[word::supply::healthValue] = row->healthValue;
    setItemName(item, row->name);
}

void generateNecklace(Item& item) { generateJewel(item, kNecklaces, kNecklaceWeight, "Unknown necklace"); }

void generateRing(Item& item) { generateJewel(item, kRings, kRingWeight, "Uknown ring"); }

// A nonzero noCurse guarantees an uncursed potion and skips the curse roll. Only the type is
// forced here, so the caller must have set the category.
void generatePotion(Item& item, int noCurse) {
    forceTypeId(item, ItemCategory::Potion);
    std::int32_t* w = item.props;
    w[word::potion::difficulty] = difficultyRoll(0);
    w[word::potion::evaluated] = 0;
    w[word::potion::cursed] = noCurse != 0 ? 0 : percentChance(10);
    w[word::potion::effect] = randomRange(PotionEffect::Strength, PotionEffect::HitPoints);
    // Vision is drawn from 1 to 5 whatever the difficulty; the other effects are bounded by the
    // difficulty rolled above.
    w[word::potion::modifier] = w[word::potion::effect] == PotionEffect::Vision
                                    ? randomRange(1, 5)
                                    : randomRange(1, w[word::potion::difficulty]);
    w[word::potion::weight] = kPotionWeight;
    // Negated after the roll, so a cursed potion is as strong as an uncursed one but works the
    // other way.
    if (w[word::potion::cursed] == 1) w[word::potion::modifier] = -w[word::potion::modifier];
    setItemName(item, rowWhere(kPotions, &PotionRow::typeId, item.typeId)->name);
}

void generateWand(Item& item) {
    forceType(item, ItemCategory::Wand);
    std::int32_t* w = item.props;
    w[word::wand::difficulty] = difficultyRoll(0);
    w[word::wand::evaluated] = 0;
    // Damage and charges are separate draws with the same bound, 12 at level 3, so a strong wand
    // may hold few charges.
    w[word::wand::damage] = randomRange(1, level.levelNumber * 4);
    w[word::wand::charges] = randomRange(1, level.levelNumber * 4);
    w[word::wand::weight] = kWandWeight;
    setItemName(item, rowWhere(kWands, &NamedType::typeId, item.typeId)->name);
}

void generateWeapon(Item& item, int cursed) {
    forceType(item, ItemCategory::Weapon);
    std::int32_t* w = item.props;
    w[word::weapon::difficulty] = difficultyRoll(0);
    w[word::weapon::evaluated] = 0;
    w[word::weapon::cursed] = cursed != 0 ? 1 : 0;
    // Both bonuses start at 0 so that a failed roll does not leave a value from an earlier item.
    w[word::weapon::toHitMod] = 0;
    w[word::weapon::damageMod] = 0;
    if (percentChance(bonusChance()) == 1) w[word::weapon::toHitMod] = randomRange(1, level.levelNumber);
    if (percentChance(bonusChance()) == 1) w[word::weapon::damageMod] = randomRange(1, level.levelNumber);
    // The curse turns the bonuses against the wielder; the blade itself still cuts.
    if (w[word::weapon::cursed] == 1) {
        w[word::weapon::toHitMod] = -w[word::weapon::toHitMod];
        w[word::weapon::damageMod] = -w[word::weapon::damageMod];
    }
    // Needs no null check because forceType has ensured a type number from the weapon table.
    const WeaponRow& row = *weaponRow(item.typeId);
    w[word::weapon::hands] = row.hands;
    w[word::weapon::damage] = row.damage;
    w[word::weapon::strengthNeeded] = row.strengthNeeded;
    w[word::weapon::skill] = row.skill;
    w[word::weapon::weight] = row.weight;
    setItemName(item, row.name);
}

// Armor bonuses are multiplied by 10, while a shield's keep the rolled size.
void generateArmor(Item& item, int cursed) { generateProtection(item, cursed, ItemCategory::Armor, kArmorWords, 10); }

void generateShield(Item& item, int cursed) { generateProtection(item, cursed, ItemCategory::Shield, kShieldWords, 1); }

void generateLight(Item& item) {
    forceType(item, ItemCategory::Light);
    const LightRow& row = *lightRow(item.typeId);
    std::int32_t* w = item.props;
    // A lantern gets 1000 to 5000 turns in steps of 10, a torch 500 to 2500 in steps of 5.
    w[word::light::turnsLeft] = randomRange(100, 500) * row.fuelMultiple;
    w[word::light::lightRadius] = row.lightRadius;
    w[word::light::weight] = row.weight;
    setItemName(item, row.name);
}

void generateAmmunition(Item& item) {
    forceType(item, ItemCategory::Ammunition);
    item.props[word::ammunition::count] = randomRange(10, 20);
    // The weight is one fixed value for the whole bundle and does not grow with the count, unlike
    // that of coins.
    item.props[word::ammunition::weight] = kAmmunitionWeight;
    setItemName(item, rowWhere(kAmmunition, &AmmunitionRow::typeId, item.typeId)->name);
}

void generateScroll(Item& item) {
    forceType(item, ItemCategory::Scroll);
    std::int32_t* w = item.props;
    w[word::scroll::difficulty] = difficultyRoll(0);
    w[word::scroll::evaluated] = 0;
    // The result is at least 11 and at most difficulty + 10, so difficulty 3 gives 11 to 13.
    w[word::scroll::modifier] = randomRange(1, w[word::scroll::difficulty]) + 10;
    w[word::scroll::weight] = kScrollWeight;
    // The generic name hides the kind; only typeId records it, and scrollTitle recovers the title
    // from there.
    setItemName(item, kScrollName);
}
