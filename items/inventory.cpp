/*
 * Runs the inventory screen and moves items between the pack and the floor. The command loop looks
 * a typed key up in a table of actions, prompts for a second key naming a pack letter or slot
 * digit, and hands that record to the action's handler. Handlers change the player's records in
 * place through references, so the screen is drawn again from them after each key. Picking up and
 * dropping swap two records and clear the one left behind. A worn jewel's bonus must be kept in
 * step when it is evaluated or dropped here.
 */
#include "items/inventory.h"

#include <array>
#include <vector>

#include "catalog/describe.h"
#include "catalog/item_catalog.h"
#include "character/attributes.h"
#include "display/messages.h"
#include "items/equipment.h"
#include "platform/screen.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"
#include "state/table.h"

namespace {

constexpr int kPromptRow = 58;
constexpr int kEquipmentSlots = 7;

// Overwrites columns 2 to 79 with spaces. The cursor is left past the text, so callers locate
// again before printing.
void blankPromptRow() {
    locate(kPromptRow, 2);
    print(std::string(78, ' '));
}

void printRule(int row) {
    setColor(color::Yellow, color::Black);
    locate(row, 2);
    print(std::string(78, '-'));
}

void printLabelled(int row, int column, std::string_view label, const Item& item) {
    setColor(color::White, color::Black);
    locate(row, column);
    print(label);
    printItemDescription(item);
}

// ---- details screen ----

std::string curseLine(const Item& item, int cursedWord) {
    // Only the exact value 1 counts as cursed; any other value reads as not cursed.
    return item.props[cursedWord] == 1 ? "Cursed" : "Not cursed";
}

using Lines = std::vector<std::string>;

Lines supplyLines(const Item& item) {
    // Supplies that are not food, such as coins, get an empty details list.
    if (!isFood(item.typeId)) return {};
    return {"Health: " + numberText(item.props[word::supply::healthValue])};
}

Lines jewelLines(const Item& item) {
    // An unevaluated jewel shows this one line, so its curse and bonus stay hidden from the
    // player.
    if (item.props[word::jewel::evaluated] == 0) return {"Not evaluated"};
    Lines lines{"Evaluated", curseLine(item, word::jewel::cursed)};
    if (item.props[word::jewel::magic] == 0) {
        lines.emplace_back("Not magic");
    } else {
        lines.push_back(bonusKindName(item));
        lines.push_back("Mod: " + numberText(item.props[word::jewel::modifier]));
    }
    return lines;
}

Lines potionLines(const Item& item) {
    if (item.props[word::potion::evaluated] == 0) return {"Not evaluated"};
    return {"Evaluated", "Effect: " + potionEffectName(item), "Mod: " + numberText(item.props[word::potion::modifier])};
}

Lines wandLines(const Item& item) {
    if (item.props[word::wand::evaluated] == 0) return {"Not evaluated"};
    return {"Evaluated", "Dam: " + numberText(item.props[word::wand::damage]),
            "Charges: " + numberText(item.props[word::wand::charges])};
}

Lines weaponLines(const Item& item) {
    if (item.props[word::weapon::evaluated] == 0) return {"Not evaluated"};
    return {"Evaluated",
            curseLine(item, word::weapon::cursed),
            "Hands: " + numberText(item.props[word::weapon::hands]),
            "Str req: " + numberText(item.props[word::weapon::strengthNeeded]),
            "Skill: " + weaponSkillName(item),
            "Damage: " + numberText(item.props[word::weapon::damage]),
            "To hit mod: " + numberText(item.props[word::weapon::toHitMod]),
            "Damage mod: " + numberText(item.props[word::weapon::damageMod])};
}

// Armor and shields show the same lines but keep some words at different positions, so the caller
// passes the table of word positions to read through.
Lines protectionLines(const Item& item, const catalog::ProtectionWords& at) {
    if (item.props[at.evaluated] == 0) return {"Not evaluated"};
    return {"Evaluated",
            curseLine(item, at.cursed),
            "Str req: " + numberText(item.props[at.strengthNeeded]),
            "AC: " + numberText(item.props[at.armorClass]),
            "Def Mod: " + numberText(item.props[at.defenseMod]),
            "Def magic: " + numberText(item.props[at.defenseMagic]),
            "Magic mod: " + numberText(item.props[at.magicMod])};
}

Lines armorLines(const Item& item) { return protectionLines(item, catalog::kArmorWords); }

Lines shieldLines(const Item& item) { return protectionLines(item, catalog::kShieldWords); }

Lines lightLines(const Item& item) {
    // An item of the light category without a row in the light table has no turn count to show.
    if (lightRow(item.typeId) == nullptr) return {};
    return {"Turns: " + numberText(item.props[word::light::turnsLeft])};
}

Lines ammunitionLines(const Item& item) { return {"Count: " + numberText(item.props[word::ammunition::count])}; }

Lines scrollLines(const Item& item) {
    if (item.props[word::scroll::evaluated] == 0) return {"Not evaluated"};
    return {"Evaluated", "Mod: " + numberText(item.props[word::scroll::modifier])};
}

// Pairs an item category with the function that builds its lines. Rings and necklaces share one
// function because they use the same jewel words.
struct DetailRule {
    std::int32_t category;
    Lines (*lines)(const Item&);
};

constexpr std::array<DetailRule, 11> kDetailRules{{
    {ItemCategory::Supply, supplyLines},
    {ItemCategory::Necklace, jewelLines},
    {ItemCategory::Potion, potionLines},
    {ItemCategory::Ring, jewelLines},
    {ItemCategory::Wand, wandLines},
    {ItemCategory::Weapon, weaponLines},
    {ItemCategory::Armor, armorLines},
    {ItemCategory::Light, lightLines},
    {ItemCategory::Ammunition, ammunitionLines},
    {ItemCategory::Shield, shieldLines},
    {ItemCategory::Scroll, scrollLines},
}};

Lines detailLines(const Item& item) {
    const DetailRule* rule = rowWhere(kDetailRules, &DetailRule::category, item.category);
    // A category without a row, such as an empty record, gives no lines, and the details screen
    // then shows only its frame and title.
    return rule != nullptr ? rule->lines(item) : Lines{};
}

std::string detailTitle(const Item& item) {
    // The range test relies on Supply being the lowest and Scroll the highest category with a
    // title; anything outside gets an empty one.
    if (item.category < ItemCategory::Supply || item.category > ItemCategory::Scroll) return {};
    // Only an evaluated scroll shows its scroll title; until then it goes by its plain item name.
    if (item.category == ItemCategory::Scroll && item.props[word::scroll::evaluated] != 0) return scrollTitle(item);
    return trimSpaces(itemName(item));
}

// ---- the inventory commands ----

void evaluatePackRecord(Item& item) {
    // Skipping known items prevents a second roll and a second gain of experience.
    if (isEvaluated(item) == 0) evaluateItem(item);
}

void evaluateSlot(int slot) {
    Item& item = equipmentSlot(slot);
    // Leaving early here also keeps a jewel whose bonus already counts from having it applied
    // twice. After a failed evaluation the jewel is still unknown, so the test below adds nothing.
    if (isEvaluated(item) != 0) return;
    evaluateItem(item);
    // A worn jewel starts to count the moment it is known.
    if (jewelBonusInEffect(item)) applyJewelBonus(item);
}

void examineSlot(int slot) { examineItem(equipmentSlot(slot)); }

void dropPackRecord(Item& item) { dropItem(item, player.x, player.y, 1); }

void dropSlot(int slot) { dropItem(equipmentSlot(slot), player.x, player.y, 1); }

void readPackRecord(Item& item) {
    if (item.category == ItemCategory::Scroll) readScroll(item);
}

void removeSlot(int slot) {
    // The free pack record is found before anything is taken off, so with a full pack the item
    // stays worn.
    const int free = firstFreeSlot();
    if (free == -1) {
        showNotice("No empty inventory slots.");
        return;
    }
    removeItem(slot, player.inventory[free]);
}

// One row per command: the key that starts it, the prompt for the second key, and a handler for
// each kind of answer. A null handler makes that kind of answer do nothing, as with removing a
// pack item, which is not worn.
struct InventoryAction {
    std::string_view key;  // in capitals
    std::string_view prompt;
    void (*onPackRecord)(Item&);  // nullptr: a pack letter does nothing
    void (*onSlot)(int slot);     // nullptr: a slot digit does nothing
};

constexpr std::array<InventoryAction, 7> kInventoryActions{{
    {"E", "Enter inventory item to evaluate.", evaluatePackRecord, evaluateSlot},
    {"X", "Enter inventory item to examine.", examineItem, examineSlot},
    {"W", "Enter inventory item to wield/wear.", wearItem, nullptr},
    {"D", "Enter inventory item to drop.", dropPackRecord, dropSlot},
    {"R", "Enter inventory item to read.", readPackRecord, nullptr},
    {"M", "Enter inventory item to remove.", nullptr, removeSlot},
    {"Q", "Enter inventory item to quaff/eat.", quaffOrEat, nullptr},
}};

void runAction(const InventoryAction& action) {
    const std::string answer = promptKey(action.prompt);
    if (answer.empty()) return;
    // The answer is not changed to capitals, so only small letters name pack places. For example,
    // 'c' gives inventory[2] and '4' gives slot 4, the right ring. The range tests keep the index
    // inside the pack and the slots; other keys fall through and cancel the action.
    const char choice = answer.front();
    if (choice >= 'a' && choice < 'a' + kPackSlots) {
        if (action.onPackRecord != nullptr) action.onPackRecord(player.inventory[choice - 'a']);
    } else if (choice >= '1' && choice < '1' + kEquipmentSlots) {
        if (action.onSlot != nullptr) action.onSlot(choice - '0');
    }
}

constexpr std::array<std::string_view, kEquipmentSlots> kSlotLabels{
    "1 Right hand: ", "2 Left hand: ", "3 Armor: ", "4 Ring Right: ", "5 Ring Left: ", "6 Neck: ", "7 Light: ",
};

constexpr int kLeftColumnPlaces = 18;  // a..r on the left, s..z on the right

}  // namespace

void inventoryCommand() {
    setColor(color::Yellow, color::Black);
    drawInventoryScreen();
    drawInventoryBar();
    for (;;) {
        // Letters choose actions and items here, whatever the key map does with them.
        const std::string keyText = toUpperAscii(readTypedKey());
        // A key without a row, Esc included, runs no action and goes on to the redraw.
        if (const InventoryAction* action = rowWhere(kInventoryActions, &InventoryAction::key, keyText)) {
            runAction(*action);
        }
        // Redrawn after each key because an action may have changed the items, and examining one
        // clears the whole screen.
        drawInventoryScreen();
        drawInventoryBar();
        // Esc leaves a cleared screen behind, so the caller has to draw whatever comes next.
        if (keyText == key::Esc) {
            clearScreen();
            return;
        }
    }
}

void drawInventoryScreen() {
    setColor(color::White, color::Black);
    clearScreen();
    for (std::size_t i = 0; i < catalog::kQuestItems.size(); ++i) {
        // Quest lines take every second row from 4, beside the equipment in column 40.
        locate(4 + 2 * static_cast<int>(i), 2);
        print(catalog::kQuestItems[i].label);
        print(player.*catalog::kQuestItems[i].found == 1 ? "Yes" : "No");
    }
    for (int slot = 1; slot <= kEquipmentSlots; ++slot) {
        // Slots count from 1 but labels from 0. Slot 1 lands on row 4 and slot 7 on row 16, just
        // above the rule on row 17.
        printLabelled(2 + 2 * slot, 40, kSlotLabels[static_cast<std::size_t>(slot - 1)], equipmentSlot(slot));
    }
    printRule(17);
    for (int place = 0; place < kPackSlots; ++place) {
        const bool left = place < kLeftColumnPlaces;
        // Both columns start at row 18 and use every second row. Place 17, letter r, lands on row
        // 52 at the left; place 18, letter s, starts again on row 18 at the right.
        const int row = 18 + 2 * (left ? place : place - kLeftColumnPlaces);
        const std::string label = std::string(1, static_cast<char>('a' + place)) + ": ";
        printLabelled(row, left ? 2 : 40, label, player.inventory[place]);
    }
    setColor(color::Yellow, color::Black);
    locate(55, 2);
    print("* denotes item not evaluated.");
    printRule(56);
}

void drawInventoryBar() {
    setColor(color::Yellow, color::Black);
    printCentered(2, "Inventory for " + toUpperAscii(trimSpaces(playerName())));
    setColor(color::White, color::Black);
    blankPromptRow();
    locate(kPromptRow, 2);
    print("(e)val, e(x)amine, (w)ield/wear, (r)ead, re(m)ove, (d)rop, (q)uaff/eat, ESC");
}

// Waits for one key and returns it as typed, without changing its case. The prompt row is blanked
// before returning, so the question is gone when the action runs.
std::string promptKey(std::string_view text) {
    setColor(color::Yellow, color::Black);
    blankPromptRow();
    locate(kPromptRow, 2);
    print(text);
    const std::string keyText = readTypedKey();
    blankPromptRow();
    return keyText;
}

void examineItem(Item& item) {
    setColor(color::White, color::Black);
    clearScreen();
    drawFrame(color::Yellow, 2, 2, 76, 58);
    setColor(color::White, color::Black);
    printCentered(59, "  Press any Key  ");
    // Lines go on every second row from 4, so the eight lines of an evaluated weapon end on row
    // 18.
    int row = 4;
    for (const std::string& line : detailLines(item)) {
        locate(row, 4);
        print(line);
        row += 2;
    }
    // Printed after the frame because it shares row 2 with the frame's top edge and would be
    // overwritten by it.
    printCentered(2, toUpperAscii("  Details for " + detailTitle(item) + "  "));
    waitAnyKey();
}

void evaluateItem(Item& item) {
    // The check works on a copy: a difficulty of 0 is rolled afresh on every attempt.
    std::int32_t difficulty = evaluationDifficulty(item);
    // The sum is widened to 64 bits first, so two large modifiers cannot overflow while being
    // added.
    const int skill = truncatedSkillScore(player.evaluateMagicItem,
                                          std::int64_t{player.evaluateMagicItemMod} + player.intelligenceMod);
    // A failed check changes nothing in the item, so the player may try again.
    if (skillCheck(skill, difficulty) == 0) {
        showNotice("Evaluation failed.");
        return;
    }
    gainExperience(difficulty);
    markEvaluated(item);
}

void markEvaluated(Item& item) {
    const EvaluationWords* words = evaluationWordsOf(item);
    // Categories without an evaluated word have nothing to mark.
    if (words == nullptr) return;
    item.props[words->evaluated] = 1;
    if (isJewel(item)) {
        // A jewel pays its own experience on top of what the evaluation earned. Setting the value
        // to zero afterwards means it can be paid only once.
        gainExperience(item.props[word::jewel::expValue]);
        item.props[word::jewel::expValue] = 0;
    }
}

// Returns the lowest empty place, or -1 when the pack is full; callers must test for -1 before
// using it as an index.
int firstFreeSlot() {
    for (int place = 0; place < kPackSlots; ++place) {
        if (player.inventory[place].category == ItemCategory::Empty) return place;
    }
    return -1;
}

void pickUp() {
    Item& cell = level.floorItems[cellIndex(player.x, player.y)];
    if (cell.category < 1) return;
    const int free = firstFreeSlot();
    if (free == -1) {
        postMessage("No empty inventory slots.");
        return;
    }
    Item& record = player.inventory[free];
    // After the swap the pack record holds the item and the cell holds the old contents of the
    // empty place, which are then cleared. The message therefore takes the name from the pack
    // record.
    swapItems(record, cell);
    clearItem(cell);
    postMessage("Added " + trimSpaces(itemName(record)) + " to pack.");
    playSound(Effect::PickUp);
}

// Works for pack records and worn slots alike. With withMessages at 0 the drop is the same but
// makes no notice and no sound.
void dropItem(Item& item, int x, int y, int withMessages) {
    if (item.category < 1) {
        if (withMessages != 0) showNotice("Nothing to drop.");
        return;
    }
    const Position spot = findDropSpot(x, y);
    if (spot == Position{-1, -1}) {
        if (withMessages != 0) showNotice("No empty map spots to drop item.");
        return;
    }
    // This must come before the swap, because the test depends on the jewel still lying in its
    // slot. A jewel in the pack has no bonus in effect and is skipped.
    if (jewelBonusInEffect(item)) removeJewelBonus(item);
    Item& floor = level.floorItems[cellIndex(spot.x, spot.y)];
    clearItem(floor);
    swapItems(item, floor);
    clearItem(item);
    if (withMessages != 0) playSound(Effect::Drop);
}

// Tries the given cell first, then a step in each direction from North to SouthEast, and returns
// the first that fits. {-1, -1} means none does.
Position findDropSpot(int x, int y) {
    if (cellAcceptsItem(x, y) == 1) return {x, y};
    for (int direction = Direction::North; direction <= Direction::SouthEast; ++direction) {
        const Position next = stepInDirection(direction, {x, y});
        if (cellAcceptsItem(next.x, next.y) == 1) return next;
    }
    return {-1, -1};
}

int cellAcceptsItem(int x, int y) {
    // Neighbours of an edge cell can lie off the map, so this test must come before the cell index
    // is worked out and used.
    if (!onMap(x, y)) return 0;
    const int cell = cellIndex(x, y);
    return isOpenGround(level.tiles[cell]) && level.floorItems[cell].category == ItemCategory::Empty ? 1 : 0;
}
