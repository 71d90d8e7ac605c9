#include "character/generation.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/item_catalog.h"
#include "character/attributes.h"
#include "display/messages.h"
#include "platform/screen.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

constexpr std::size_t kLongestName = 20;

// One step of a starting-gear ladder: the last step whose strength is reached wins.
struct GearStep {
    PlayerValue group;  // the fighting skill that chooses this ladder (weapons only)
    std::int32_t strengthAtLeast;
    std::int32_t typeId;
    std::string_view previewName;  // this screen's own spelling, not the catalog's
};

// Ladders in the order their skills are compared, so that on a tie the earlier one wins.
// clang-format off
constexpr auto kStartingWeapons = std::to_array<GearStep>({
    {&Player::meleeCombat, 50, 604, "Dagger"},
    {&Player::meleeCombat, 60, 605, "Longknife"},
    {&Player::meleeCombat, 65, 602, "War Club"},
    {&Player::sword, 50, 606, "Small Sword"},
    {&Player::sword, 65, 607, "Short Sword"},
    {&Player::sword, 80, 608, "Rapier"},
    {&Player::sword, 90, 610, "Scimitar"},
    {&Player::sword, 100, 609, "Broadsword"},
    {&Player::axe, 50, 624, "Hand-axe"},
    {&Player::axe, 80, 625, "Battle Axe"},
    {&Player::axe, 100, 626, "Gothic Battle Axe"},
    {&Player::spear, 50, 617, "Quarter-staff"},
    {&Player::spear, 60, 618, "Long Staff"},
    {&Player::spear, 70, 620, "Light Spear"},
    {&Player::spear, 80, 619, "Polearm"},
    {&Player::spear, 90, 621, "Heavy Spear"},
    {&Player::spear, 100, 622, "Trident"},
    {&Player::mace, 50, 630, "Small Mace"},
    {&Player::mace, 60, 631, "Battle Mace"},
    {&Player::mace, 70, 632, "Spiked Mace"},
    {&Player::mace, 80, 633, "Double-ball Mace"},
    {&Player::mace, 100, 634, "War Hammer"},
    {&Player::flail, 50, 639, "Bull Whip"},
    {&Player::flail, 60, 636, "Ball Flail"},
    {&Player::flail, 80, 637, "Spiked Flail"},
    {&Player::flail, 90, 638, "Morning Star"},
});
// clang-format on

// clang-format off
constexpr auto kStartingArmor = std::to_array<GearStep>({
    {nullptr, 50, 701, "Leather Armor"},
    {nullptr, 80, 702, "Cuirboli Armor"},
    {nullptr, 100, 703, "Ring Armor"},
});
// clang-format on

// Bow and crossbow have no ladder, so they never choose the weapon.
PlayerValue bestFightingSkill() {
    PlayerValue best = kStartingWeapons.front().group;
    for (const GearStep& step : kStartingWeapons) {
        if (player.*step.group > player.*best) best = step.group;
    }
    return best;
}

template <std::size_t N>
StartingGear climbLadder(const std::array<GearStep, N>& steps, PlayerValue group) {
    StartingGear gear{0, {}};
    for (const GearStep& step : steps) {
        if (step.group == group && player.strength >= step.strengthAtLeast) {
            gear = {step.typeId, std::string(step.previewName)};
        }
    }
    return gear;
}

void printStat(int row, std::string_view label, int value) {
    locate(row, 32);
    print(label);
    printNumber(value);
}

// The name and, in yellow, the catalog value that the starting item will have.
void printGear(int row, std::string_view label, const std::string& name, std::string_view valueLabel, int value) {
    setColor(color::White, color::Black);
    locate(row, 32);
    print(label);
    print(name);
    setColor(color::Yellow, color::Black);
    print(valueLabel);
    print(std::to_string(value));
    print(")");
}

// An uncursed item of the type, made as the generator makes it.
Item previewItem(std::int32_t category, std::int32_t typeId, void (*generate)(Item&, int cursed)) {
    Item item{};
    item.category = category;
    item.typeId = typeId;
    generate(item, 0);
    return item;
}

void showRoll() {
    setColor(color::White, color::Black);
    clearScreen();
    printCentered(2, "Generate Character");
    rollCharacter();
    showRolledCharacter();
    printCentered(55, "Press Enter to Accept, R to roll again.");
}

// True for Enter, false for a new roll; every other key is ignored.
bool rollAccepted() {
    for (;;) {
        const std::string k = readTypedKey();
        if (k == "R" || k == "r") return false;
        if (k == key::Enter) return true;
    }
}

void askName() {
    std::string name;
    do {
        setColor(color::White, color::Black);
        locate(55, 1);
        print(std::string(79, ' '));
        locate(55, 2);
        name = readLine("Enter character's name (20 chars max): ");
    } while (name.empty());
    if (name.size() > kLongestName) name.resize(kLongestName);
    setPlayerName(name);
}

void startItem(Item& item, std::int32_t category, std::int32_t typeId) {
    clearItem(item);
    item.category = category;
    item.typeId = typeId;
}

void handOutStartingKit() {
    Item& meat = player.inventory[0];
    startItem(meat, ItemCategory::Supply, SupplyType::HunkOfMeat);
    generateSupply(meat);
    meat.props[word::supply::evaluated] = 1;

    Item& torch = player.inventory[1];
    startItem(torch, ItemCategory::Light, LightType::Torch);
    generateLight(torch);

    Item& potion = player.inventory[2];
    startItem(potion, ItemCategory::Potion, randomTypeId(ItemCategory::Potion));
    generatePotion(potion, 1);
    potion.props[word::potion::evaluated] = 1;
    potion.props[word::potion::cursed] = 0;

    // The teleport scroll is made by hand: known, worth nothing when read, and
    // shown by its title, so it keeps no name of its own.
    Item& scroll = player.inventory[3];
    startItem(scroll, ItemCategory::Scroll, ScrollType::Teleport);
    scroll.props[word::scroll::difficulty] = difficultyRoll(0);
    scroll.props[word::scroll::evaluated] = 1;
    scroll.props[word::scroll::modifier] = 0;
    scroll.props[word::scroll::weight] = 2;
    setItemName(scroll, "");

    startItem(player.armor, ItemCategory::Armor, startingArmor().typeId);
    generateArmor(player.armor, 0);
    player.armor.props[word::armor::evaluated] = 1;

    startItem(player.rightHand, ItemCategory::Weapon, startingWeapon().typeId);
    generateWeapon(player.rightHand, 0);
    player.rightHand.props[word::weapon::evaluated] = 1;

    clearItem(player.leftHand);
}

}  // namespace

StartingGear startingWeapon() { return climbLadder(kStartingWeapons, bestFightingSkill()); }

StartingGear startingArmor() { return climbLadder(kStartingArmor, nullptr); }

void showRolledCharacter() {
    setColor(color::Yellow, color::Black);
    locate(10, 31);
    print("Current Attributes");
    setColor(color::White, color::Black);
    int row = 12;
    for (const AttributeRow& a : kAttributes) {
        printStat(row, std::string(a.label) + ":", player.*a.field);
        row += 2;
    }
    printStat(26, "Max HP:", player.strength + player.endurance + player.strengthMod + player.enduranceMod);
    printStat(28, "Xp:", player.experience);

    // The values come from items made only for this preview; damage and armor
    // class are fixed per type, so the kit handed out later shows the same.
    const StartingGear weapon = startingWeapon();
    const Item weaponPreview = previewItem(ItemCategory::Weapon, weapon.typeId, generateWeapon);
    printGear(32, "Weapon: ", weapon.previewName, " (Dam: ", weaponPreview.props[word::weapon::damage]);

    const StartingGear armor = startingArmor();
    const Item armorPreview = previewItem(ItemCategory::Armor, armor.typeId, generateArmor);
    printGear(34, "Armor: ", armor.previewName, " (AC: ", armorPreview.props[word::armor::armorClass]);
}

void generateCharacter() {
    do {
        showRoll();
    } while (!rollAccepted());
    askName();
    handOutStartingKit();
    clearScreen();
}
