#pragma once
// The 72-byte item record: one layout for floor cells, the pack, the equipment
// slots and monster gear. Its bytes are part of the save files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ItemCategory {
inline constexpr std::int32_t Empty = 0;
inline constexpr std::int32_t Supply = 1;
inline constexpr std::int32_t Necklace = 2;
inline constexpr std::int32_t Potion = 3;
inline constexpr std::int32_t Ring = 4;
inline constexpr std::int32_t Wand = 5;
inline constexpr std::int32_t Weapon = 6;
inline constexpr std::int32_t Armor = 7;
inline constexpr std::int32_t Light = 8;
inline constexpr std::int32_t Ammunition = 9;
inline constexpr std::int32_t Shield = 10;
inline constexpr std::int32_t Scroll = 11;
inline constexpr std::int32_t Crown = 901;
inline constexpr std::int32_t RedOrb = 902;
inline constexpr std::int32_t BlueOrb = 903;
inline constexpr std::int32_t GreenOrb = 904;
inline constexpr std::int32_t YellowOrb = 905;
inline constexpr std::int32_t WhiteOrb = 906;
}  // namespace ItemCategory

// Indices into Item::props, by category. Jewels are necklaces and rings.
// clang-format off
namespace word {
namespace supply { enum : int { quantity, evaluated, healthValue, weight }; }
namespace jewel { enum : int { evaluated, cursed, modifier, bonusKind, expValue, difficulty, magic, weight }; }
namespace potion { enum : int { evaluated, cursed, effect, modifier, difficulty, weight }; }
namespace wand { enum : int { evaluated, charges, damage, difficulty, weight }; }
namespace weapon { enum : int { evaluated, hands, strengthNeeded, toHitMod, damage, damageMod, cursed, difficulty, skill, weight }; }
namespace armor { enum : int { evaluated, armorClass, defenseMod, defenseMagic, magicMod, strengthNeeded, cursed, difficulty, weight }; }
// A shield keeps its two defence words in the opposite order from armor.
namespace shield { enum : int { evaluated, armorClass, defenseMagic, defenseMod, magicMod, strengthNeeded, cursed, difficulty, weight }; }
namespace light { enum : int { turnsLeft, lightRadius, weight }; }
namespace ammunition { enum : int { count, weight }; }
namespace scroll { enum : int { difficulty, evaluated, modifier, weight }; }
}  // namespace word
// clang-format on

inline constexpr std::size_t kItemNameLength = 20;
// A name of at most 20 characters with a terminating zero, as items and the
// player store it.
using NameField = char[kItemNameLength + 1];

struct Item {
    std::int32_t category;
    NameField name;
    std::uint8_t padding[3];
    std::int32_t typeId;
    std::int32_t props[10];
};

static_assert(sizeof(Item) == 72);
static_assert(offsetof(Item, category) == 0);
static_assert(offsetof(Item, name) == 4);
static_assert(offsetof(Item, padding) == 25);
static_assert(offsetof(Item, typeId) == 28);
static_assert(offsetof(Item, props) == 32);

void clearItem(Item& item);
void swapItems(Item& a, Item& b);
// typeId for categories 1..11, the category for quest items, else 0.
std::int32_t itemKind(const Item& item);

// Stores text in the field, cut to 20 characters, zero-filled to its end.
void storeName(NameField& field, std::string_view text);
std::string storedName(const NameField& field);  // the stored text, untrimmed

void setItemName(Item& item, std::string_view text);
std::string itemName(const Item& item);  // the stored text, untrimmed

// The `weight` word of the item's category, 0 for categories without one.
std::int32_t itemWeight(const Item& item);

bool isQuestItem(std::int32_t category);

// The words that hold whether an item is evaluated, how hard that is, and whether it is cursed.
inline constexpr int kNoCurse = -1;
struct EvaluationWords {
    std::int32_t category;
    int evaluated;
    int difficulty;
    int cursed;  // kNoCurse: such items are never cursed
};
// The evaluation words of the item's category, nullptr for items that are never evaluated.
const EvaluationWords* evaluationWordsOf(const Item& item);
int isEvaluated(const Item& item);
int evaluationDifficulty(const Item& item);
int cursedWord(std::int32_t category);
bool isCursed(const Item& item);
// A cursed item shows itself as soon as it is put on.
void revealCurse(Item& worn);
