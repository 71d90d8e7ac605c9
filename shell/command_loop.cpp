#include "shell/command_loop.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "actions/doors_traps.h"
#include "actions/movement.h"
#include "actions/targeting.h"
#include "catalog/item_catalog.h"
#include "character/game_end.h"
#include "character/sheet.h"
#include "display/map_view.h"
#include "display/maps.h"
#include "display/messages.h"
#include "dungeon/level_change.h"
#include "items/inventory.h"
#include "items/underfoot.h"
#include "monsters/spawning.h"
#include "platform/screen.h"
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

void fullMap(const std::string&) {
    showFullMap();
    renderScreen();
}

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

bool saveAndTell() {
    const bool saved = saveGame() == 1;
    postSaveFolderNote();
    postMessage(saved ? "Game saved." : "Could not save game.");
    return saved;
}

void save(const std::string&) { saveAndTell(); }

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

// The table in the order it is tested, which is also the order the help screen
// lists its lines in, column by column. Esc and Q are there for their help lines
// only: Esc does nothing here, and a pass ends the program on Q after its pause.
// clang-format off
constexpr std::array kCommands = std::to_array<Command>({
    {key::Esc,   nullptr,                    HelpColumn::Left,  "Esc : Exit program"},
    {key::Up,    step<Direction::North>,     HelpColumn::Left,  "Arrows/Numpad: Move character"},
    {key::Down,  step<Direction::South>,     HelpColumn::None,  ""},
    {key::Right, step<Direction::East>,      HelpColumn::None,  ""},
    {key::Left,  step<Direction::West>,      HelpColumn::None,  ""},
    {key::Home,  step<Direction::NorthWest>, HelpColumn::None,  ""},
    {key::PgUp,  step<Direction::NorthEast>, HelpColumn::None,  ""},
    {key::End,   step<Direction::SouthWest>, HelpColumn::None,  ""},
    {key::PgDn,  step<Direction::SouthEast>, HelpColumn::None,  ""},
    {"+",        louder,                     HelpColumn::Left,  "+ : Increase music volume"},
    {"-",        softer,                     HelpColumn::Left,  "- : Decrease music volume"},
    {"<",        climbStairs,                HelpColumn::Left,  "< : Ascend staircase"},
    {">",        descendStairs,              HelpColumn::Left,  "> : Descend staircase"},
    {"?",        help,                       HelpColumn::Left,  "? : Show commands"},
    {"b",        door,                       HelpColumn::Left,  "b : Bash door"},
    {"c",        scan,                       HelpColumn::Left,  "c : Scan"},
    {"d",        toggleDodging,              HelpColumn::Left,  "d : Dodge"},
    {"g",        pickUpItem,                 HelpColumn::Left,  "g : Get item"},
    {"i",        inventory,                  HelpColumn::Left,  "i : Inventory"},
    {"o",        door,                       HelpColumn::Left,  "o : Open door"},
    {"p",        characterSheet,             HelpColumn::Left,  "p : Print character stats"},
    {"s",        search,                     HelpColumn::Left,  "s : Search for traps & secrets"},
    {"t",        target,                     HelpColumn::Left,  "t : Target projectile weapon"},
    {"v",        improve,                    HelpColumn::Left,  "v : Improve chracter"},
    {"z",        zap,                        HelpColumn::Left,  "z : Zap a wand"},
    {"x",        fullMap,                    HelpColumn::Left,  "x : Expnad mini-map"},
    {"D",        disarm,                     HelpColumn::Right, "D : Disarm trap"},
    {"H",        toggleHealthBars,           HelpColumn::Right, "H : Toggle health bars"},
    {"Q",        nullptr,                    HelpColumn::Right, "Q : Quit Game"},
    {"R",        load,                       HelpColumn::Right, "R : Load Game"},
    {"S",        toggleSound,                HelpColumn::Right, "S : Toggle sound effects"},
    {"W",        save,                       HelpColumn::Right, "W : Save game"},
    {"1",        cheatNextLevel,             HelpColumn::None,  ""},
    {"2",        cheatPreviousLevel,         HelpColumn::None,  ""},
    {"3",        cheatKillMonsters,          HelpColumn::None,  ""},
    {"4",        cheatHeal,                  HelpColumn::None,  ""},
    {"5",        cheatRestock,               HelpColumn::None,  ""},
    {"6",        cheatStrength,              HelpColumn::None,  ""},
});
// clang-format on

constexpr std::uint32_t kHelpTitleRed = 0xE32636;
constexpr int kHelpFirstRow = 4;

// The window's close button, as a desktop expects of a game in progress: the
// player may save first, quit without saving, or play on.
void askToSaveAndQuit() {
    postMessage("Save the game before quitting? (y/n, Esc plays on)");
    const std::string answer = readKey();
    if (answer == "n") endProgram(0);
    if (answer == "y" && saveAndTell()) endProgram(0);
}

// The terminal hung up: nobody is left to answer, so the answer is the "y" above.
void saveAndQuitUnasked() { endProgram(saveAndTell() ? 0 : 1); }

}  // namespace

std::span<const Command> commandTable() { return kCommands; }

void dispatchCommand(const std::string& keyText) {
    if (keyText.empty()) return;
    const Command* command = rowWhere(kCommands, &Command::key, keyText);
    if (command != nullptr && command->run != nullptr) command->run(keyText);
}

void commandPass(const std::string& keyText) {
    dispatchCommand(keyText);
    sleepMs(10);
    if (keyText == "Q" || keyText == key::F12) endProgram(0);
    if (keyText == key::Close) askToSaveAndQuit();
    if (keyText == key::HangUp) saveAndQuitUnasked();
}

void showHelpScreen() {
    setColor(kHelpTitleRed, color::Black);
    clearScreen();
    printCentered(2, "Gravemire Commands");
    setColor(color::White, color::Black);
    // Each column's lines go on every other row from the first.
    int leftRow = kHelpFirstRow, rightRow = kHelpFirstRow;
    for (const Command& c : kCommands) {
        if (c.helpColumn == HelpColumn::None) continue;
        int& row = c.helpColumn == HelpColumn::Left ? leftRow : rightRow;
        locate(row, c.helpColumn);
        print(c.help);
        row += 2;
    }
    printCentered(59, "Press any key to continue.");
    waitAnyKey();
}

void runCommandLoop() {
    // Nothing happens without a key, so block instead of spinning.
    for (;;) commandPass(readKey());
}
