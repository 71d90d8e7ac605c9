/*
 * Works on single item records whose ten property words mean something different in each category.
 * Three constant tables keyed by category say which words emptying zeroes, where the weight lies,
 * and where the evaluation and curse words lie; the functions look up a row and then index the
 * record's props with it. A category without a row falls back to 0, kNoCurse or nullptr. Nothing
 * is kept between calls, so each answer depends on the record's current category.
 */
#include "state/item.h"
#include "state/table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The words that emptying a record zeroes, by category; weight always survives,
// and a potion keeps its curse and modifier.
struct ClearRule {
    std::int32_t category;
    // Indexed like Item::props, so the columns must follow the order of the category's enum in
    // word.
    std::array<bool, 10> zeroed;
};

constexpr bool Z = true, K = false;
// Necklaces and rings also keep their magic word, index 6.
constexpr std::array<ClearRule, 11> kClearRules{{
    {ItemCategory::Supply, {Z, Z, Z, K, K, K, K, K, K, K}},
    {ItemCategory::Necklace, {Z, Z, Z, Z, Z, Z, K, K, K, K}},
    {ItemCategory::Potion, {Z, K, Z, K, Z, K, K, K, K, K}},
    {ItemCategory::Ring, {Z, Z, Z, Z, Z, Z, K, K, K, K}},
    {ItemCategory::Wand, {Z, Z, Z, Z, K, K, K, K, K, K}},
    {ItemCategory::Weapon, {Z, K, Z, Z, Z, Z, Z, Z, Z, K}},
    {ItemCategory::Armor, {Z, Z, Z, Z, Z, Z, Z, Z, K, K}},
    {ItemCategory::Light, {Z, Z, K, K, K, K, K, K, K, K}},
    {ItemCategory::Ammunition, {Z, K, K, K, K, K, K, K, K, K}},
    {ItemCategory::Shield, {Z, Z, Z, Z, Z, Z, Z, Z, K, K}},
    {ItemCategory::Scroll, {Z, Z, Z, K, K, K, K, K, K, K}},
}};

// Indexed by the category number itself, so the order must match ItemCategory 1 to 11; entry 0 is
// a filler that itemWeight never reaches.
constexpr std::array<int, 12> kWeightWord{
    -1,
    word::supply::weight,
    word::jewel::weight,
    word::potion::weight,
    word::jewel::weight,
    word::wand::weight,
    word::weapon::weight,
    word::armor::weight,
    word::light::weight,
    word::ammunition::weight,
    word::shield::weight,
    word::scroll::weight,
};

// Supplies have an evaluated word but no row here, so isEvaluated gives 0 for them whatever that
// word holds.
constexpr std::array<EvaluationWords, 8> kEvaluationWords{{
    {ItemCategory::Necklace, word::jewel::evaluated, word::jewel::difficulty, word::jewel::cursed},
    {ItemCategory::Potion, word::potion::evaluated, word::potion::difficulty, word::potion::cursed},
    {ItemCategory::Ring, word::jewel::evaluated, word::jewel::difficulty, word::jewel::cursed},
    {ItemCategory::Wand, word::wand::evaluated, word::wand::difficulty, kNoCurse},
    {ItemCategory::Weapon, word::weapon::evaluated, word::weapon::difficulty, word::weapon::cursed},
    {ItemCategory::Armor, word::armor::evaluated, word::armor::difficulty, word::armor::cursed},
    {ItemCategory::Shield, word::shield::evaluated, word::shield::difficulty, word::shield::cursed},
    {ItemCategory::Scroll, word::scroll::evaluated, word::scroll::difficulty, kNoCurse},
}};

}  // namespace

void clearItem(Item& item) {
    // An item without a rule, such as a quest item, loses just its category: typeId and props
    // stay. The name stays in every case.
    if (const ClearRule* rule = rowWhere(kClearRules, &ClearRule::category, item.category)) {
        item.typeId = 0;
        for (int i = 0; i < 10; ++i) {
            if (rule->zeroed[static_cast<std::size_t>(i)]) item.props[i] = 0;
        }
        if (rule->category == ItemCategory::Weapon) item.props[word::weapon::hands] = 1;
    }
    // Must follow the lookup above, which needs the old category.
    item.category = ItemCategory::Empty;
}

void swapItems(Item& a, Item& b) {
    Item held;
    std::memcpy(&held, &a, sizeof(Item));
    std::memcpy(&a, &b, sizeof(Item));
    std::memcpy(&b, &held, sizeof(Item));
}

bool isQuestItem(std::int32_t category) {
    return category >= ItemCategory::Crown && category <= ItemCategory::WhiteOrb;
}

std::int32_t itemKind(const Item& item) {
    if (item.category >= ItemCategory::Supply && item.category <= ItemCategory::Scroll) return item.typeId;
    if (isQuestItem(item.category)) return item.category;
    return 0;
}

// Byte 20 stays zero because at most 20 of the 21 bytes are copied. The text must not point into
// the same field, which is wiped first.
void storeName(NameField& field, std::string_view text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), kItemNameLength));
}

// The length is bounded by the field, so a name lacking its terminating zero is not read past its
// end.
std::string storedName(const NameField& field) { return std::string(field, strnlen(field, sizeof field)); }

void setItemName(Item& item, std::string_view text) { storeName(item.name, text); }

std::string itemName(const Item& item) { return storedName(item.name); }

std::int32_t itemWeight(const Item& item) {
    if (item.category < 1 || item.category > ItemCategory::Scroll) return 0;
    // A potion, category 3, reads props[5]; a light, category 8, reads props[2].
    return item.props[kWeightWord[static_cast<std::size_t>(item.category)]];
}

const EvaluationWords* evaluationWordsOf(const Item& item) {
    return rowWhere(kEvaluationWords, &EvaluationWords::category, item.category);
}

int isEvaluated(const Item& item) {
    const EvaluationWords* words = evaluationWordsOf(item);
    return words != nullptr ? item.props[words->evaluated] : 0;
}

int evaluationDifficulty(const Item& item) {
    const EvaluationWords* words = evaluationWordsOf(item);
    return words != nullptr ? item.props[words->difficulty] : 0;
}

int cursedWord(std::int32_t category) {
    const EvaluationWords* words = rowWhere(kEvaluationWords, &EvaluationWords::category, category);
    return words != nullptr ? words->cursed : kNoCurse;
}

bool isCursed(const Item& item) {
    const int cursed = cursedWord(item.category);
    // The kNoCurse test must come first, since -1 is no valid index.
    return cursed != kNoCurse && item.props[cursed] == 1;
}

void revealCurse(Item& worn) {
    // isCursed is true only for a category with a row, so the pointer cannot be null here. A
    // weapon with props[6] at 1 gets props[0] set to 1.
    if (isCursed(worn)) worn.props[evaluationWordsOf(worn)->evaluated] = 1;
}
