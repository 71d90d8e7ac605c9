#pragma once
// The item catalog and the generators that turn a category and type into an item.
// Every table lists its rows in the order the game numbers them.

#include <array>
#include <cstdint>
#include <string_view>

#include "catalog/map_look.h"
#include "state/item.h"
#include "state/records.h"

namespace WeaponSkill {
inline constexpr std::int32_t Melee = 1, Sword = 2, Axe = 3, Spear = 4;
inline constexpr std::int32_t Mace = 5, Flail = 6, Bow = 7, Crossbow = 8;
}  // namespace WeaponSkill

// The type numbers the rules name; the tables below hold every number.
namespace SupplyType {
inline constexpr std::int32_t HunkOfMeat = 101, BottleOfAle = 102, Bread = 103, SomeCoins = 104, BagOfCoins = 105;
}  // namespace SupplyType

namespace LightType {
inline constexpr std::int32_t Lantern = 51, Torch = 52;
}  // namespace LightType

namespace AmmunitionType {
inline constexpr std::int32_t Bolts = 71, Arrows = 72, Pebbles = 73;
}  // namespace AmmunitionType

namespace ScrollType {
inline constexpr std::int32_t Healing = 1001, LiftCurse = 1021, Teleport = 1022;
}  // namespace ScrollType

namespace PotionEffect {
inline constexpr std::int32_t Strength = 1, Endurance = 2, Dexterity = 3, Agility = 4;
inline constexpr std::int32_t Intelligence = 5, Vision = 6, HitPoints = 7;
}  // namespace PotionEffect

namespace catalog {

// Coins carry coinMultiple x randomRange(1, level) and weigh what they count.
struct SupplyRow {
    std::int32_t typeId;
    std::string_view name;
    std::int32_t quantity;
    std::int32_t evaluated;
    std::int32_t healthValue;
    std::int32_t weight;
    std::int32_t coinMultiple;     // 0 for food
    std::string_view eatenNotice;  // empty: it cannot be consumed
    MapLook look;
};

inline constexpr std::array<SupplyRow, 5> kSupplies{{
    {SupplyType::HunkOfMeat, "Hunk of meat", 1, 1, 25, 0, 0, "Ate some meat.", {'\xE0', 0xFA8072}},
    {SupplyType::BottleOfAle, "Bottle of ale", 1, 1, 10, 2, 0, "Drank some ale.", {'\xE5', 0x9ACD32}},
    {SupplyType::Bread, "Bread", 1, 1, 5, 0, 0, "Ate some bread.", {'\xF7', 0xF0FFF0}},
    {SupplyType::SomeCoins, "Some coins", 0, 0, 0, 0, 2, "", {'\x93', 0xFFD700}},
    {SupplyType::BagOfCoins, "Bag of coins", 0, 0, 0, 0, 5, "", {'\x93', 0xFFD700}},
}};

// A jewel is drawn in the colour of its gem, necklaces and rings each in a glyph of their own.
namespace GemColor {
inline constexpr std::uint32_t Ruby = 0xE33638, Diamond = 0xFDF8FF, Emerald = 0x00C957, Topaz = 0xB8860B;
inline constexpr std::uint32_t Silver = 0xFCFFF0, Gold = 0xFFD700, Bronze = 0xFFA812, Copper = 0xFF4500;
}  // namespace GemColor

// worthBound caps the random part of the experience an evaluation pays.
struct JewelRow {
    std::int32_t typeId;
    std::string_view name;
    std::int32_t worthBound;
    std::uint32_t color;
};

inline constexpr std::int32_t kNecklaceWeight = 2;
inline constexpr char kNecklaceGlyph = '\x99';
inline constexpr std::array<JewelRow, 8> kNecklaces{{
    {201, "Ruby Necklace", 50, GemColor::Ruby},
    {202, "Diamond Necklace", 200, GemColor::Diamond},
    {203, "Emerald Necklace", 30, GemColor::Emerald},
    {204, "Topaz Necklace", 20, GemColor::Topaz},
    {205, "Silver Necklace", 50, GemColor::Silver},
    {206, "Gold Necklace", 100, GemColor::Gold},
    {207, "Bronze Necklace", 10, GemColor::Bronze},
    {208, "Copper Necklace", 5, GemColor::Copper},
}};

inline constexpr std::int32_t kRingWeight = 1;
inline constexpr char kRingGlyph = '\x94';
inline constexpr std::array<JewelRow, 8> kRings{{
    {401, "Ruby Ring", 60, GemColor::Ruby},
    {402, "Diamond Ring", 150, GemColor::Diamond},
    {403, "Emerald Ring", 30, GemColor::Emerald},
    {404, "Topaz Ring", 20, GemColor::Topaz},
    {405, "Silver Ring", 50, GemColor::Silver},
    {406, "Gold Ring", 100, GemColor::Gold},
    {407, "Bronze Ring", 10, GemColor::Bronze},
    {408, "Copper Ring", 5, GemColor::Copper},
}};

// What a worn jewel's modifier is added to.
struct BonusKindRow {
    std::int32_t code;
    std::string_view label;
    std::int32_t Player::*field;
};

inline constexpr std::array<BonusKindRow, 31> kBonusKinds{{
    {1, "Str", &Player::strengthMod},
    {2, "End", &Player::enduranceMod},
    {3, "Dex", &Player::dexterityMod},
    {4, "Agl", &Player::agilityMod},
    {5, "Int", &Player::intelligenceMod},
    {6, "Vision", &Player::visionMod},
    {7, "Melee", &Player::meleeCombatMod},
    {8, "Dodge", &Player::dodgeMod},
    {9, "Scan", &Player::scanMod},
    {10, "Sword", &Player::swordMod},
    {11, "Axe", &Player::axeMod},
    {12, "Spear", &Player::spearMod},
    {13, "Mace", &Player::maceMod},
    {14, "Flail", &Player::flailMod},
    {15, "Bow", &Player::bowMod},
    {16, "CBow", &Player::crossbowMod},
    {17, "Shield", &Player::shieldMod},
    {18, "Cbt Aware", &Player::combatAwarenessMod},
    {19, "Stealth", &Player::stealthMod},
    {20, "Search", &Player::searchMod},
    {21, "Disarm Trap", &Player::disarmTrapMod},
    {22, "Picklock", &Player::picklockMod},
    {23, "Rd Ancient", &Player::readAncientMod},
    {24, "Eval", &Player::evaluateMagicItemMod},
    {25, "Use Magic", &Player::useMagicItemMod},
    {26, "Armor", &Player::armorMod},
    {27, "Defense", &Player::defenseMod},
    {28, "To-Hit", &Player::toHitMod},
    {29, "Magic Def", &Player::magicDefenseMod},
    {30, "Magic Attack", &Player::magicAttackMod},
    {31, "Damage", &Player::damageMod},
}};

struct NamedType {
    std::int32_t typeId;
    std::string_view name;
};

// A potion's colour says nothing about its effect, which is drawn on its own.
struct PotionRow {
    std::int32_t typeId;
    std::string_view name;
    std::uint32_t color;
};

inline constexpr std::int32_t kPotionWeight = 2;
inline constexpr char kPotionGlyph = '\xEB';
inline constexpr std::array<PotionRow, 8> kPotions{{
    {301, "Red Potion", 0xFF0000},
    {302, "Yellow Potion", 0xFFFF00},
    {303, "Green Potion", 0x00FF00},
    {304, "Blue Potion", 0x0000FF},
    {305, "Magenta Potion", 0xFF00FF},
    {306, "Cyan Potion", 0xFFFFFF},
    {307, "White Potion", 0xFFFFFF},
    {308, "Black Potion", 0x2F4F4F},
}};

inline constexpr std::int32_t kWandWeight = 1;
inline constexpr MapLook kWandLook{'\x6C', 0xFFFFFF};
inline constexpr std::array<NamedType, 1> kWands{{{501, "Wand"}}};

struct WeaponRow {
    std::int32_t typeId;
    std::string_view name;
    std::int32_t hands;
    std::int32_t damage;
    std::int32_t strengthNeeded;
    std::int32_t skill;  // WeaponSkill
    std::int32_t weight;
    char glyph;
    // A launcher's ammunition, and the attack range of a monster that carries it; 0 for other weapons.
    std::int32_t ammunition = 0;
    std::int32_t monsterRange = 0;
};

inline constexpr std::uint32_t kWeaponColor = 0xB8860B;

inline constexpr std::array<WeaponRow, 49> kWeapons{{
    {601, "Club", 1, 4, 50, WeaponSkill::Melee, 1, '\xF4'},
    {602, "War Club", 1, 8, 65, WeaponSkill::Melee, 1, '\xF4'},
    {603, "Cudgel", 1, 5, 55, WeaponSkill::Melee, 1, '\xF4'},
    {604, "Dagger", 1, 4, 50, WeaponSkill::Melee, 1, '\xF5'},
    {605, "Long Knife", 1, 6, 60, WeaponSkill::Melee, 1, '\xF5'},
    {606, "Smal Sword", 1, 4, 50, WeaponSkill::Sword, 2, '\xF5'},
    {607, "Short Sword", 1, 6, 65, WeaponSkill::Sword, 2, '\xF5'},
    {608, "Rapier", 1, 9, 80, WeaponSkill::Sword, 3, '\xF5'},
    {609, "Broadsword", 1, 10, 100, WeaponSkill::Sword, 4, '\xF5'},
    {610, "Scimitar", 1, 10, 90, WeaponSkill::Sword, 3, '\xF5'},
    {611, "Katana", 2, 12, 120, WeaponSkill::Sword, 4, '\xF5'},
    {612, "Longsword", 2, 14, 140, WeaponSkill::Sword, 4, '\xF5'},
    {613, "Claymore", 2, 16, 160, WeaponSkill::Sword, 5, '\xF5'},
    {614, "Greatsword", 2, 18, 180, WeaponSkill::Sword, 5, '\xF5'},
    {615, "Odinsword", 2, 20, 190, WeaponSkill::Sword, 6, '\xF5'},
    {616, "Hellguard", 2, 30, 200, WeaponSkill::Sword, 6, '\xF5'},
    {617, "Quarter-staff", 1, 4, 50, WeaponSkill::Spear, 1, '\xF5'},
    {618, "Long Staff", 2, 6, 60, WeaponSkill::Spear, 2, '\xF5'},
    {619, "Polearm", 2, 8, 80, WeaponSkill::Spear, 2, '\x9F'},
    {620, "Light Spear", 2, 7, 70, WeaponSkill::Spear, 2, '\x9F'},
    {621, "Heavy Spear", 2, 9, 90, WeaponSkill::Spear, 2, '\x9F'},
    {622, "Trident", 2, 10, 100, WeaponSkill::Spear, 3, '\x9F'},
    {623, "Glaive", 2, 12, 110, WeaponSkill::Spear, 3, '\x9F'},
    {624, "Hand Axe", 1, 6, 50, WeaponSkill::Axe, 1, '\xA8'},
    {625, "Battle Axe", 1, 9, 80, WeaponSkill::Axe, 2, '\xA8'},
    {626, "Gothic Battle Axe", 2, 10, 100, WeaponSkill::Axe, 3, '\xA8'},
    {627, "War Axe", 2, 12, 110, WeaponSkill::Axe, 3, '\xA8'},
    {628, "Halberd", 2, 14, 120, WeaponSkill::Axe, 3, '\xA8'},
    {629, "Poleaxe", 2, 16, 140, WeaponSkill::Axe, 3, '\xA8'},
    {630, "Small Mace", 1, 5, 50, WeaponSkill::Mace, 2, '\x87'},
    {631, "Battle Mace", 1, 7, 60, WeaponSkill::Mace, 2, '\x87'},
    {632, "Spiked Mace", 1, 9, 70, WeaponSkill::Mace, 3, '\x87'},
    {633, "Double-ball Mace", 1, 10, 80, WeaponSkill::Mace, 4, '\x87'},
    {634, "War Hammer", 1, 12, 100, WeaponSkill::Mace, 2, '\x87'},
    {635, "Maul", 2, 14, 140, WeaponSkill::Mace, 1, '\x87'},
    {636, "Ball Flail", 1, 6, 60, WeaponSkill::Flail, 3, '\xA8'},
    {637, "Spiked Flail", 1, 10, 80, WeaponSkill::Flail, 4, '\xA8'},
    {638, "Morningstar", 1, 12, 90, WeaponSkill::Flail, 4, '\xA8'},
    {639, "Bull Whip", 1, 4, 50, WeaponSkill::Flail, 1, '\xA8'},
    {640, "Battle Flail", 2, 14, 120, WeaponSkill::Flail, 4, '\xA8'},
    {641, "Bishop Flail", 2, 16, 140, WeaponSkill::Flail, 5, '\xA8'},
    {642, "Sling", 2, 4, 50, WeaponSkill::Bow, 1, '\xF7', AmmunitionType::Pebbles, 2},
    {643, "Short Bow", 2, 8, 80, WeaponSkill::Bow, 1, '\xED', AmmunitionType::Arrows, 4},
    {644, "Long Bow", 2, 10, 120, WeaponSkill::Bow, 2, '\xED', AmmunitionType::Arrows, 6},
    {645, "Bone Bow", 2, 12, 70, WeaponSkill::Bow, 3, '\xED', AmmunitionType::Arrows, 8},
    {646, "Adamine Bow", 2, 14, 140, WeaponSkill::Bow, 4, '\xED', AmmunitionType::Arrows, 10},
    {647, "Light Crossbow", 2, 11, 100, WeaponSkill::Crossbow, 2, '\xE6', AmmunitionType::Bolts, 4},
    {648, "Heavy Crossbow", 2, 14, 160, WeaponSkill::Crossbow, 4, '\xE6', AmmunitionType::Bolts, 6},
    {649, "Barrel Crossbow", 2, 16, 180, WeaponSkill::Crossbow, 6, '\xE6', AmmunitionType::Bolts, 8},
}};

// A weapon's skill code: its name and the Player skill that fights with it.
struct WeaponSkillRow {
    std::int32_t code;
    std::string_view name;
    std::int32_t Player::*skill;
};

inline constexpr std::array<WeaponSkillRow, 8> kWeaponSkills{{
    {WeaponSkill::Melee, "Melee", &Player::meleeCombat},
    {WeaponSkill::Sword, "Sword", &Player::sword},
    {WeaponSkill::Axe, "Axe", &Player::axe},
    {WeaponSkill::Spear, "Spear", &Player::spear},
    {WeaponSkill::Mace, "Mace", &Player::mace},
    {WeaponSkill::Flail, "Flail", &Player::flail},
    {WeaponSkill::Bow, "Bow", &Player::bow},
    {WeaponSkill::Crossbow, "Crossbow", &Player::crossbow},
}};

// Armor and shields of one row share class, strength and weight.
struct ArmorRow {
    std::int32_t armorTypeId;
    std::string_view armorName;
    std::int32_t shieldTypeId;
    std::string_view shieldName;
    std::int32_t armorClass;
    std::int32_t strengthNeeded;
    std::int32_t weight;
};

inline constexpr std::array<ArmorRow, 7> kArmors{{
    {701, " Leather Armor", 801, "Leather shld", 2, 50, 1},
    {702, "Cuirboli Armor", 802, "Cuirboli shld", 3, 80, 2},
    {703, "Ring Armor", 803, "Ring shld", 4, 100, 3},
    {704, "Brigantine Armor", 804, "Brigantine shld", 5, 140, 4},
    {705, "Chain Armor", 805, "Chain shld", 6, 160, 5},
    {706, "Scale Armor", 806, "Scale shld", 7, 200, 6},
    {707, "Plate Armor", 807, "Plate shld", 8, 250, 7},
}};
inline constexpr MapLook kArmorLook{'\xE1', 0x668014};
inline constexpr MapLook kShieldLook{'\xE5', 0x6EFF70};

// Where armor and shields keep their words: they differ only in the two defence words.
struct ProtectionWords {
    int evaluated, armorClass, defenseMod, defenseMagic, magicMod, strengthNeeded, cursed, difficulty, weight;
};

inline constexpr ProtectionWords kArmorWords{
    word::armor::evaluated,    word::armor::armorClass, word::armor::defenseMod,
    word::armor::defenseMagic, word::armor::magicMod,   word::armor::strengthNeeded,
    word::armor::cursed,       word::armor::difficulty, word::armor::weight,
};
inline constexpr ProtectionWords kShieldWords{
    word::shield::evaluated,    word::shield::armorClass, word::shield::defenseMod,
    word::shield::defenseMagic, word::shield::magicMod,   word::shield::strengthNeeded,
    word::shield::cursed,       word::shield::difficulty, word::shield::weight,
};

// A light burns fuelMultiple x randomRange(100, 500) turns.
struct LightRow {
    std::int32_t typeId;
    std::string_view name;
    std::int32_t fuelMultiple;
    std::int32_t lightRadius;
    std::int32_t weight;
    char glyph;
};

inline constexpr std::uint32_t kLightColor = 0xFFFF00;

inline constexpr std::array<LightRow, 2> kLights{{
    {LightType::Lantern, "Lantern", 10, 2, 2, '\xE8'},
    {LightType::Torch, "Torch", 5, 1, 1, '\x9D'},
}};

struct AmmunitionRow {
    std::int32_t typeId;
    std::string_view name;
    MapLook look;
};

inline constexpr std::int32_t kAmmunitionWeight = 1;
inline constexpr std::array<AmmunitionRow, 3> kAmmunition{{
    {AmmunitionType::Bolts, "Bolts", {'\xF2', 0x5E2612}},
    {AmmunitionType::Arrows, "Arrows", {'\x9E', 0x5E2612}},
    {AmmunitionType::Pebbles, "Pebbles", {'\xA7', 0xF4A460}},
}};

// Every scroll is called "Scroll" until it is evaluated. Most raise a skill;
// the others do what their names say.
struct ScrollRow {
    std::int32_t typeId;
    std::string_view name;
    std::int32_t Player::*raisedSkill = nullptr;
};

inline constexpr std::string_view kScrollName = "Scroll";
inline constexpr std::int32_t kScrollWeight = 0;
inline constexpr MapLook kScrollLook{'\xEE', 0x964514};
inline constexpr std::array<ScrollRow, 22> kScrolls{{
    {ScrollType::Healing, "Scroll of Healing"},
    {1002, "Scroll of Melee", &Player::meleeCombat},
    {1003, "Scroll of Dodge", &Player::dodge},
    {1004, "Scroll of Scan", &Player::scan},
    {1005, "Scroll of Sword", &Player::sword},
    {1006, "Scroll of Axe", &Player::axe},
    {1007, "Scroll of Spear", &Player::spear},
    {1008, "Scroll of Mace", &Player::mace},
    {1009, "Scroll of Flail", &Player::flail},
    {1010, "Scroll of Bow", &Player::bow},
    {1011, "Scroll of Crossbow", &Player::crossbow},
    {1012, "Scroll of Shield", &Player::shield},
    {1013, "Scroll of Combat Aware", &Player::combatAwareness},
    {1014, "Scroll of Improve Stealth", &Player::stealth},
    {1015, "Scroll of Improve Search", &Player::search},
    {1016, "Scroll of Improve Disarm", &Player::disarmTrap},
    {1017, "Scroll of Improve Picklock", &Player::picklock},
    {1018, "Scroll of Improve Read Ancient", &Player::readAncient},
    {1019, "Scroll of Improve Eval", &Player::evaluateMagicItem},
    {1020, "Scroll of Improve Use Magic", &Player::useMagicItem},
    {ScrollType::LiftCurse, "Scroll of Lift Curse"},
    {ScrollType::Teleport, "Scroll of Teleport"},
}};

// The six quest items: the depth each lies on until found, the Player flag that
// records the find, the Player modifier the find raises, and the inventory line.
struct QuestItemRow {
    std::int32_t category;
    int depth;
    std::int32_t Player::*found;
    std::int32_t Player::*rewarded;
    std::string_view label;
    MapLook look;
};

// In the order of the inventory screen.
// clang-format off
inline constexpr std::array<QuestItemRow, 6> kQuestItems{{
    {ItemCategory::Crown, 25, &Player::foundCrown, &Player::magicAttackMod, "Found Crown:      ", {'\xEA', 0xFFD700}},
    {ItemCategory::RedOrb, 1, &Player::foundRedOrb, &Player::toHitMod, "Found Red Orb:    ", {'\xE9', 0xFF0000}},
    {ItemCategory::BlueOrb, 5, &Player::foundBlueOrb, &Player::damageMod, "Found Blue Orb:   ", {'\xE9', 0x0000FF}},
    {ItemCategory::GreenOrb, 10, &Player::foundGreenOrb, &Player::defenseMod, "Found Green Orb:  ", {'\xE9', 0x00FF00}},
    {ItemCategory::YellowOrb, 15, &Player::foundYellowOrb, &Player::armorMod, "Found Yellow Orb: ", {'\xE9', 0xFFFF00}},
    {ItemCategory::WhiteOrb, 20, &Player::foundWhiteOrb, &Player::magicDefenseMod, "Found White Orb:  ", {'\xE9', 0xFAEBD7}},
}};
// clang-format on

}  // namespace catalog

// How an item kind (see itemKind: a type number, or a quest item's category) is
// drawn on the map; nullptr for a kind the catalog does not hold.
const MapLook* itemLook(int kind);

// Catalog rows by type number, nullptr for a number the catalog does not hold.
const catalog::SupplyRow* supplyRow(int typeId);
const catalog::WeaponRow* weaponRow(int typeId);
const catalog::ArmorRow* armorRow(int typeId);   // 701..707
const catalog::ArmorRow* shieldRow(int typeId);  // 801..807
const catalog::LightRow* lightRow(int typeId);
const catalog::ScrollRow* scrollRow(int typeId);
bool isFood(int typeId);
bool isCoins(int typeId);

// The Player field a jewel bonus of this kind changes, nullptr outside 1..31.
std::int32_t Player::*bonusKindField(int code);
std::string_view bonusKindLabel(int code);  // empty outside 1..31
// The ammunition type a weapon shoots, 0 when it is no launcher.
int ammunitionForLauncher(int weaponTypeId);
// Monster gear numbers its copies of the player's weapons and armors in catalog order.
inline constexpr std::int32_t kFirstMonsterWeapon = 4001;
inline constexpr std::int32_t kLastMonsterWeapon = kFirstMonsterWeapon + std::int32_t{catalog::kWeapons.size()} - 1;
inline constexpr std::int32_t kFirstMonsterArmor = 3001;
inline constexpr std::int32_t kLastMonsterArmor = kFirstMonsterArmor + std::int32_t{catalog::kArmors.size()} - 1;
// The player type a piece of monster gear stands for: weapon 4001..4049 is
// 601..649, armor 3001..3007 is 701..707; 0 for natural attacks, hides and the rest.
int playerCounterpart(const Item& item);

void scatterItems();
void placeRandomItem(int x, int y);
int randomTypeId(int category);
void generateItem(int typeId, Item& item);
void generateSupply(Item& item);
void generateNecklace(Item& item);
void generateRing(Item& item);
void generatePotion(Item& item, int noCurse);
void generateWand(Item& item);
void generateWeapon(Item& item, int cursed);
void generateArmor(Item& item, int cursed);
void generateShield(Item& item, int cursed);
void generateLight(Item& item);
void generateAmmunition(Item& item);
void generateScroll(Item& item);
