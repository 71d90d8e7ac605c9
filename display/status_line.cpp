/*
 * Prints the player's equipment, the level number and the character's values from the shared
 * player, level and settings records, then has the message box drawn. Each row is blanked before
 * it is printed, so that a shorter text leaves no tail of the longer one before it. Nothing is
 * remembered between calls; a change in the records shows at the next drawStatusLines.
 */
#include "display/status_line.h"

#include <array>
#include <string>
#include <string_view>

#include "display/messages.h"
#include "platform/screen.h"
#include "state/records.h"
#include "state/settings.h"

namespace {

// Right-aligned texts end in column 78.
void printRightAligned(int row, std::string_view text) {
    // "Dungeon Level: 5" has 16 characters, so it starts in column 63 and fills 63 to 78.
    locate(row, 79 - static_cast<int>(text.size()));
    print(text);
}

void blankRow(int row, int width) {
    locate(row, 1);
    print(std::string(static_cast<std::size_t>(width), ' '));
}

std::string flagText() {
    struct Flag {
        bool set;
        std::string_view text;
    };
    const std::array<Flag, 5> flags{{
        {level.dark != 0, " (Dark)"},
        {playerInWater(), " (Water)"},
        {player.dodging != 0, " (Dodging) "},
        {settings.cheatMode != 0, " (Cheat) "},
        {settings.eggMode != 0, " (Egg) "},
    }};
    std::string text;
    for (const Flag& flag : flags) {
        if (flag.set) text += flag.text;
    }
    return text;
}

void drawEquipmentRow() {
    setColor(color::White, color::Black);
    // Only the first 55 columns are cleared; whatever stands further right on row 57 stays.
    blankRow(57, 55);
    locate(57, 2);
    const std::array<const Item*, 3> shown{&player.rightHand, &player.leftHand, &player.armor};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i]->category == ItemCategory::Empty) continue;
        printItemDescription(*shown[i]);
        if (i + 1 < shown.size()) print(" ");
    }
}

void drawLevelRow() {
    setColor(color::White, color::Black);
    blankRow(58, 80);
    printRightAligned(58, "Dungeon Level: " + std::to_string(level.levelNumber));
}

void drawCharacterRow() {
    setColor(color::White, color::Black);
    blankRow(59, 80);
    locate(59, 2);
    print(trimSpaces(playerName()));
    print(" ");
    print(" HP:");
    printNumber(player.hitPoints);
    print("/" + std::to_string(player.maxHitPoints));
    print(" Exp:");
    printNumber(player.experience);
    const std::string flags = flagText();
    // Printed last on the row, so flags that reach the character's values overwrite them.
    if (!flags.empty()) printRightAligned(59, flags);
}

}  // namespace

void drawStatusLines() {
    drawEquipmentRow();
    drawLevelRow();
    drawCharacterRow();
    drawMessageBox();
}
