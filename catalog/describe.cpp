/*
 * Builds the one-line text and the display colour of an item. describeItem and itemColor both look
 * up the item's category in one table; its row holds the colour and the function that composes the
 * text. Those functions read the item's props words and show an unevaluated item as a starred
 * name, without its bonuses. The name helpers at the end turn stored codes into words and also
 * serve callers outside.
 */
#include "catalog/describe.h"

#include <array>
#include <string_view>

#include "catalog/item_catalog.h"
#include "state/table.h"
#include "state/text.h"

namespace {

std::string trimmedName(const Item& item) { return trimSpaces(itemName(item)); }

// An unevaluated item hides everything but its surface.
std::string marked(const Item& item, int evaluatedWord) {
    // The star depends only on the word at evaluatedWord, so each caller must pass the index
    // belonging to its own category. The parentheses matter, since the name is joined to either
    // result of the choice.
    return (item.props[evaluatedWord] == 0 ? "* " : "") + trimmedName(item);
}

// The leading space lets callers append the result directly; an uncursed item adds nothing.
std::string cursedSuffix(const Item& item, int cursedWord) { return item.props[cursedWord] == 1 ? " Cursed" : ""; }

std::string describeSupply(const Item& item) {
    std::string text = marked(item, word::supply::evaluated);
    // Coins get no health part because isFood rejects rows with a coinMultiple. Bread with its
    // catalog value reads "Bread (5 health)".
    if (isFood(item.typeId)) text += " (" + numberText(item.props[word::supply::healthValue]) + " health)";
    return text;
}

std::string describeJewel(const Item& item) {
    std::string text = marked(item, word::jewel::evaluated);
    // Returning here keeps the bonus and the curse hidden until the evaluated word is set. A
    // cursed ring with bonus kind 1 and modifier -2 then reads "Ruby Ring (Str -2) Cursed".
    if (item.props[word::jewel::evaluated] == 0) return text;
    return text + " (" + bonusKindName(item) + " " + signedNumberText(item.props[word::jewel::modifier]) + ")" +
           cursedSuffix(item, word::jewel::cursed);
}

std::string describePotion(const Item& item) {
    std::string text = marked(item, word::potion::evaluated);
    if (item.props[word::potion::evaluated] == 0) return text;
    // No curse suffix is needed: potionEffectName already picks the cursed wording, as in "Red
    // Potion of Decrease Str (-3)".
    return text + " of " + potionEffectName(item) + " (" + signedNumberText(item.props[word::potion::modifier]) + ")";
}

std::string describeWand(const Item& item) {
    std::string text = marked(item, word::wand::evaluated);
    if (item.props[word::wand::evaluated] == 0) return text;
    return text + " (Chg: " + numberText(item.props[word::wand::charges]) +
           ", Dam: " + numberText(item.props[word::wand::damage]) + ")";
}

std::string describeWeapon(const Item& item) {
    std::string text = marked(item, word::weapon::evaluated);
    if (item.props[word::weapon::evaluated] == 0) return text;
    // The to-hit bonus comes first and the damage bonus second; base damage is not shown.
    return text + " (" + signedNumberText(item.props[word::weapon::toHitMod]) + ", " +
           signedNumberText(item.props[word::weapon::damageMod]) + ")" + cursedSuffix(item, word::weapon::cursed);
}

// Shared by armor and shields; at supplies the word positions, so it must match the item's
// category. Cursed plate with a defence bonus of -20 reads "Plate Armor AC: -8 (-20) Cursed".
std::string describeProtection(const Item& item, const catalog::ProtectionWords& at) {
    std::string text = marked(item, at.evaluated);
    if (item.props[at.evaluated] == 0) return text;
    return text + " AC: " + numberText(item.props[at.armorClass]) + " (" + signedNumberText(item.props[at.defenseMod]) +
           ")" + cursedSuffix(item, at.cursed);
}

std::string describeArmor(const Item& item) { return describeProtection(item, catalog::kArmorWords); }

std::string describeShield(const Item& item) { return describeProtection(item, catalog::kShieldWords); }

std::string describeLight(const Item& item) {
    std::string text = trimmedName(item);
    // Turns are shown only for a type number the light table holds; other lights show the bare
    // name.
    if (lightRow(item.typeId) != nullptr) text += " (" + numberText(item.props[word::light::turnsLeft]) + " turns)";
    return text;
}

std::string describeAmmunition(const Item& item) {
    return trimmedName(item) + " (" + numberText(item.props[word::ammunition::count]) + ")";
}

std::string describeScroll(const Item& item) {
    // The stored name stays "Scroll" even after evaluation, so the real title has to come from the
    // type number.
    if (item.props[word::scroll::evaluated] == 0) return "* " + trimmedName(item);
    return scrollTitle(item);
}

// One row per describable category. describe is called without a null check, so each row must
// supply it.
struct CategoryLook {
    std::int32_t category;
    std::uint32_t color;
    std::string (*describe)(const Item&);
};

// Keep the array size equal to the number of rows: a larger size would add zeroed rows with a null
// describe.
constexpr std::array<CategoryLook, 11> kCategoryLooks{{
    {ItemCategory::Supply, 0xFA8072, describeSupply},
    {ItemCategory::Necklace, 0x00C78C, describeJewel},
    {ItemCategory::Potion, 0xE3701A, describePotion},
    {ItemCategory::Ring, 0x00CED1, describeJewel},
    {ItemCategory::Wand, 0xC0C0C0, describeWand},
    {ItemCategory::Weapon, 0xFFD700, describeWeapon},
    {ItemCategory::Armor, 0x00C957, describeArmor},
    {ItemCategory::Light, 0xFFFF00, describeLight},
    {ItemCategory::Ammunition, 0xFF0000, describeAmmunition},
    {ItemCategory::Shield, 0x20B2AA, describeShield},
    {ItemCategory::Scroll, 0xD2B48C, describeScroll},
}};

constexpr std::uint32_t kPlainColor = 0xFFFFFF;

// Null for a category without a row, such as ItemCategory::Crown; both callers test for it.
const CategoryLook* lookOf(const Item& item) {
    return rowWhere(kCategoryLooks, &CategoryLook::category, item.category);
}

// Both wordings of one effect; the potion's cursed word chooses between them.
struct PotionEffectNames {
    std::int32_t effect;
    std::string_view uncursed;
    std::string_view cursed;
};

constexpr std::array<PotionEffectNames, 7> kPotionEffectNames{{
    {PotionEffect::Strength, "Improve Str", "Decrease Str"},
    {PotionEffect::Endurance, "Improve End", "Decrease End"},
    {PotionEffect::Dexterity, "Improve Dex", "Decrease Dex"},
    {PotionEffect::Agility, "Improve Agl", "Decrease Agl"},
    {PotionEffect::Intelligence, "Improve Int", "Decrease Int"},
    {PotionEffect::Vision, "Improve Vis", "Decrease Vis"},
    {PotionEffect::HitPoints, "Health", "Damage"},
}};

}  // namespace

std::string describeItem(const Item& item) {
    const CategoryLook* look = lookOf(item);
    // Callers get an empty string, not a placeholder, when the category has no row.
    if (look == nullptr) return {};
    return look->describe(item);
}

std::uint32_t itemColor(const Item& item) {
    const CategoryLook* look = lookOf(item);
    return look != nullptr ? look->color : kPlainColor;
}

std::string bonusKindName(const Item& item) {
    const std::string_view label = bonusKindLabel(item.props[word::jewel::bonusKind]);
    // Code 0, which generateJewel stores for a jewel without a bonus, has no label and ends up
    // here.
    return label.empty() ? "No effect" : std::string(label);
}

std::string potionEffectName(const Item& item) {
    const PotionEffectNames* row =
        rowWhere(kPotionEffectNames, &PotionEffectNames::effect, item.props[word::potion::effect]);
    if (row == nullptr) return {};
    // The wording follows the cursed word, not the sign of the modifier, so the two must be kept
    // in step as generatePotion does.
    return std::string(item.props[word::potion::cursed] == 1 ? row->cursed : row->uncursed);
}

// Gives the title whether or not the scroll is evaluated; a caller that must keep it secret checks
// that first, as describeScroll does.
std::string scrollTitle(const Item& item) {
    const catalog::ScrollRow* row = scrollRow(item.typeId);
    return row != nullptr ? std::string(row->name) : std::string{};
}

std::string weaponSkillName(const Item& item) {
    // Reads a weapon word, so the item must be a weapon; a code outside the skill table gives an
    // empty string.
    const auto* row = rowWhere(catalog::kWeaponSkills, &catalog::WeaponSkillRow::code, item.props[word::weapon::skill]);
    return row != nullptr ? std::string(row->name) : std::string{};
}
