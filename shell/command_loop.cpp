#include "shell/command_loop.h"

#include <algorithm>
#include <array>

#include "actions/doors_traps.h"
#include "actions/movement.h"
#include "actions/targeting.h"
#include "character/sheet.h"
#include "display/map_view.h"
#include "display/maps.h"
#include "display/messages.h"
#include "display/pictures.h"
#include "dungeon/level_change.h"
#include "items/catalog.h"
#include "items/inventory.h"
#include "monsters/spawning.h"
#include "platform/screen.h"
#include "shell/title_menu.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/table.h"

namespace {

template <int direction>
void step(const std::string&) {
    const Position target = stepInDirection(direction, {player.x, player.y});
    moveTo(target.x, target.y);
}

void climbStairs(const std::string&) {
    if (player.x != level.stairsUpX || player.y != level.stairsUpY) return;
    if (level.levelNumber == 1) {
        escapeCheck();
    } else {
        climb();
    }
}

void descendStairs(const std::string&) {
    if (player.x != level.stairsDownX || player.y != level.stairsDownY || level.levelNumber >= kDepths) return;
    descend();
}

void help(const std::string&) {
    showHelpScreen();
    refreshView();
}

void scan(const std::string&) { scanMonsters(); }

void toggleDodging(const std::string&) {
    player.dodging = player.dodging == 0 ? 1 : 0;
    renderScreen();
}

void door(const std::string& keyText) {
    doorCommand(keyText);
    refreshView();
}

void pickUpItem(const std::string&) {
    pickUp();
    refreshView();
}

void inventory(const std::string&) {
    inventoryCommand();
    refreshView();
}

void characterSheet(const std::string&) {
    clearScreen();
    printCentered(2, "Character Stats");
    showCharacterSheet();
    printCentered(55, "Press any key to continue.");
    waitAnyKey();
    clearScreen();
    refreshView();
}

void search(const std::string&) {
    searchAround();
    refreshView();
}

void target(const std::string&) { fireMissile(); }

void improve(const std::string&) {
    improveCharacter();
    refreshView();
}

void fullMap(const std::string&) { showFullMap(); }

void zap(const std::string&) { zapWand(); }

void disarm(const std::string&) { disarmNearbyTrap(); }

void toggleHealthBars(const std::string&) {
    level.showHealthBars = level.showHealthBars == 0 ? 1 : 0;
    renderScreen();
}

void toggleSound(const std::string&) {
    if (settings.soundOn == 1) {
        settings.soundOn = 0;
        postMessage("Sound off.");
    } else {
        settings.soundOn = 1;
        postMessage("Sound on.");
    }
}

// A file in the way or a journal set aside is told before the answer.
void postSaveFolderNote() {
    if (!saveFolderNote().empty()) postMessage(saveFolderNote());
}

void load(const std::string&) {
    const int loaded = loadGame();
    postSaveFolderNote();
    if (loaded == 1) {
        refreshView();
    } else {
        postMessage("Could not load save game.");
    }
}

void save(const std::string&) {
    const int saved = saveGame();
    postSaveFolderNote();
    postMessage(saved == 1 ? "Game saved." : "Could not save game.");
}

void louder(const std::string&) { settings.volume = std::min(settings.volume + 2, 256); }

void softer(const std::string&) { settings.volume = std::max(settings.volume - 2, 0); }

void cheatNextLevel(const std::string&) {
    if (settings.cheatMode == 0 || level.levelNumber >= kDepths) return;
    postMessage("Next level.");
    changeLevel(level.levelNumber + 1);
}

void cheatPreviousLevel(const std::string&) {
    if (settings.cheatMode == 0 || level.levelNumber <= 1) return;
    postMessage("Previous level.");
    changeLevel(level.levelNumber - 1);
}

void cheatKillMonsters(const std::string&) {
    if (settings.cheatMode == 0) return;
    postMessage("Monsters killed.");
    killAllMonsters();
    refreshView();
}

void cheatHeal(const std::string&) {
    if (settings.cheatMode == 0) return;
    postMessage("Full health.");
    player.hitPoints = player.maxHitPoints;
    refreshView();
}

void cheatRestock(const std::string&) {
    if (settings.cheatMode == 0) return;
    postMessage("Restocking dungeon.");
    scatterItems();
    refreshView();
}

void cheatStrength(const std::string&) {
    if (settings.cheatMode == 0) return;
    postMessage("Increasing strength.");
    // Pressed often enough, the sums would overflow; they stop at the largest int instead.
    addHeld(player.strength, 10);
    player.maxHitPoints = heldToInt32(std::int64_t{player.endurance} + player.strength);
    refreshView();
}

const std::array<Command, 36> kCommands{{
    {key::Up, step<Direction::North>},
    {key::Down, step<Direction::South>},
    {key::Right, step<Direction::East>},
    {key::Left, step<Direction::West>},
    {key::Home, step<Direction::NorthWest>},
    {key::PgUp, step<Direction::NorthEast>},
    {key::End, step<Direction::SouthWest>},
    {key::PgDn, step<Direction::SouthEast>},
    {"<", climbStairs},
    {">", descendStairs},
    {"?", help},
    {"c", scan},
    {"d", toggleDodging},
    {"o", door},
    {"b", door},
    {"g", pickUpItem},
    {"i", inventory},
    {"p", characterSheet},
    {"s", search},
    {"t", target},
    {"v", improve},
    {"x", fullMap},
    {"z", zap},
    {"D", disarm},
    {"H", toggleHealthBars},
    {"S", toggleSound},
    {"R", load},
    {"W", save},
    {"+", louder},
    {"-", softer},
    {"1", cheatNextLevel},
    {"2", cheatPreviousLevel},
    {"3", cheatKillMonsters},
    {"4", cheatHeal},
    {"5", cheatRestock},
    {"6", cheatStrength},
}};

// What the help screen lists of the keys above, column by column in the order it
// prints them, in the game's own words.
constexpr std::array<std::string_view, 19> kHelpLeftLines{
    "Esc : Exit program",
    "Arrows/Numpad: Move character",
    "+ : Increase music volume",
    "- : Decrease music volume",
    "< : Ascend staircase",
    "> : Descend staircase",
    "? : Show commands",
    "b : Bash door",
    "c : Scan",
    "d : Dodge",
    "g : Get item",
    "i : Inventory",
    "o : Open door",
    "p : Print character stats",
    "s : Search for traps & secrets",
    "t : Target projectile weapon",
    "v : Improve chracter",
    "z : Zap a wand",
    "x : Expnad mini-map",
};
// clang-format off
constexpr std::array<std::string_view, 6> kHelpRightLines{
    "D : Disarm trap",
    "H : Toggle health bars",
    "Q : Quit Game",
    "R : Load Game",
    "S : Toggle sound effects",
    "W : Save game",
};
// clang-format on
constexpr std::array<HelpColumn, 2> kHelpColumns{{{2, kHelpLeftLines}, {36, kHelpRightLines}}};

}  // namespace

std::span<const Command> commandTable() { return kCommands; }

std::span<const HelpColumn> helpColumns() { return kHelpColumns; }

void dispatchCommand(const std::string& keyText) {
    if (keyText.empty()) return;
    if (const Command* command = rowWhere(kCommands, &Command::key, keyText)) command->run(keyText);
}

void commandPass(const std::string& keyText) {
    dispatchCommand(keyText);
    sleepMs(10);
    if (keyText == "Q" || keyText == key::F12) endProgram(0);
}

void runCommandLoop() {
    // Nothing happens without a key, so block instead of spinning.
    for (;;) commandPass(readKey());
}
