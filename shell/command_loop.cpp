/*
 * Binds keys to the game's actions through one table and runs the loop that reads a key and acts
 * on it. runCommandLoop calls the hook, takes a key and hands it to commandPass, which dispatches
 * it, pauses, and only then tests the keys that end the program. The small functions ahead of the
 * table fit the actions to its one signature, and many of them redraw the view afterwards. The
 * same rows feed the help screen and the callers of commandTable, so a change to a row shows in
 * all of these places.
 */
#include "shell/command_loop.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "actions/doors_traps.h"
#include "actions/movement.h"
#include "actions/running.h"
#include "actions/targeting.h"
#include "catalog/item_catalog.h"
#include "character/game_end.h"
#include "character/sheet.h"
#include "display/map_view.h"
#include "display/maps.h"
#include "display/message_log.h"
#include "display/messages.h"
#include "dungeon/level_change.h"
#include "items/inventory.h"
#include "items/underfoot.h"
#include "monsters/spawning.h"
#include "platform/screen.h"
#include "shell/more_help.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/sound.h"
#include "state/table.h"

namespace {

// The direction is a template argument so that each instance is a plain function whose address
// fits Command::run. The key text stays unused: the row has already fixed the direction.
template <int direction>
void step(const std::string&) {
    stepPlayer(direction);
}

// Built like step, but for the Shift rows: one instance for each of the eight directions, handing
// over to runInDirection.
template <int direction>
void run(const std::string&) {
    runInDirection(direction);
}

// Off the staircase the key does nothing and posts no message. The player has to stand on the
// exact square of the stairs up.
void climbStairs(const std::string&) {
    if (player.x != level.stairsUpX || player.y != level.stairsUpY) return;
    // Level 1 has no level above it, so its staircase leads to escapeCheck; from level 2 down,
    // climb takes over.
    if (level.levelNumber == 1) {
        escapeCheck();
    } else {
        climb();
    }
}

// The depth test stands beside the position test so that on level kDepths the key is ignored even
// where the coordinates match, and no level past the last is asked for.
void descendStairs(const std::string&) {
    if (player.x != level.stairsDownX || player.y != level.stairsDownY || level.levelNumber >= kDepths) return;
    descend();
}

void help(const std::string&) {
    // showHelpScreen returns with its page still up, so the view has to be drawn again here.
    showHelpScreen();
    refreshView();
}

void moreHelp(const std::string&) { showMoreHelp(); }

void messageHistory(const std::string&) { showMessageLog(); }

void scan(const std::string&) { scanMonsters(); }

void toggleDodging(const std::string&) {
    // 0 turns to 1, and whatever else is stored turns to 0, so the field is back to 0 or 1 after
    // one press.
    player.dodging = player.dodging == 0 ? 1 : 0;
    renderScreen();
}

// The rows for b and o share this function. The key text is passed on because nothing else here
// says which of the two was pressed.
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

// The sheet takes the whole screen: it is drawn on a cleared page, stays until a key comes, and is
// cleared again before the view returns, so that no text of the sheet is left around the map.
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
    // Flips like the dodging flag: 0 becomes 1, other values become 0.
    level.showHealthBars = level.showHealthBars == 0 ? 1 : 0;
    renderScreen();
}

void toggleSound(const std::string&) {
    // Only 1 counts as on here, so a setting with another value is switched on by the first press.
    // applySoundSettings comes last, after the new value is stored.
    if (settings.soundOn == 1) {
        settings.soundOn = 0;
        postMessage("Sound off.");
    } else {
        settings.soundOn = 1;
        postMessage("Sound on.");
    }
    applySoundSettings();
}

// A file in the way or a journal set aside is told before the answer.
void postSaveFolderNote() {
    if (!saveFolderNote().empty()) postMessage(saveFolderNote());
}

void load(const std::string&) {
    // loadGame reports success as 1. The view is redrawn only then; after a failure the player
    // gets a message and the screen is not refreshed here.
    const int loaded = loadGame();
    postSaveFolderNote();
    if (loaded == 1) {
        refreshView();
    } else {
        postMessage("Could not load save game.");
    }
}

// The result matters to the callers that quit: askToSaveAndQuit stays in the game when the save
// failed, and saveAndQuitUnasked turns it into the exit status. The W key drops it, since the
// message has told the player already.
bool saveAndTell() {
    const bool saved = saveGame() == 1;
    postSaveFolderNote();
    postMessage(saved ? "Game saved." : "Could not save game.");
    return saved;
}

void save(const std::string&) { saveAndTell(); }

void louder(const std::string&) {
    // Volume moves in steps of 2 and is held at 256: from 255 the sum is 257, and 256 is kept.
    settings.volume = std::min(settings.volume + 2, 256);
    applySoundSettings();
}

void softer(const std::string&) {
    // The lower end is held at 0: from 1 the difference is -1, and 0 is kept.
    settings.volume = std::max(settings.volume - 2, 0);
    applySoundSettings();
}

// The rows of the cheat keys stay in the table whatever the settings say, so each cheat tests
// cheatMode itself and returns without a word when it is 0. The depth test keeps the target at
// kDepths or above it.
void cheatNextLevel(const std::string&) {
    if (settings.cheatMode == 0 || level.levelNumber >= kDepths) return;
    postMessage("Next level.");
    changeLevel(level.levelNumber + 1);
}

void cheatPreviousLevel(const std::string&) {
    // Level 2 is the last one this works from, since it leads to level 1; on level 1 the key is
    // ignored.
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
    // This sets the value and does not add to it, so hit points above the maximum come down to it
    // as well.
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
    // One operand is widened first so that the addition runs in 64 bits: 2147483647 + 10 would
    // overflow an int, but here it reaches heldToInt32 as 2147483657. The line follows the raise
    // because it uses the new strength: endurance 12 and strength 20 raised to 30 give a maximum
    // of 42. Current hit points are left as they are.
    player.maxHitPoints = heldToInt32(std::int64_t{player.endurance} + player.strength);
    refreshView();
}

// F1 as key::function(1) gives it, which is no constant.
constexpr std::string_view kF1 = "\xFF;";

// The table in the order it is tested, which is also the order the help screen
// lists its lines in, column by column. Esc and Q are there for their help lines
// only: Esc does nothing here, and a pass ends the program on Q after its pause.
// The rows after the cheat keys are what the game adds on keys the classic
// table leaves free; F12 and the close button are there for the key table only,
// since a pass acts on them after its pause too.
// clang-format off
constexpr std::array kCommands = std::to_array<Command>({
    {key::Esc,      nullptr,                    HelpColumn::Left,  "Esc : Exit program",             "Esc",          "leave a screen"},
    {key::Up,       step<Direction::North>,     HelpColumn::Left,  "Arrows/Numpad: Move character",  "Up",           "move north"},
    {key::Down,     step<Direction::South>,     HelpColumn::None,  "",                               "Down",         "move south"},
    {key::Right,    step<Direction::East>,      HelpColumn::None,  "",                               "Right",        "move east"},
    {key::Left,     step<Direction::West>,      HelpColumn::None,  "",                               "Left",         "move west"},
    {key::Home,     step<Direction::NorthWest>, HelpColumn::None,  "",                               "Home",         "move north-west"},
    {key::PgUp,     step<Direction::NorthEast>, HelpColumn::None,  "",                               "PgUp",         "move north-east"},
    {key::End,      step<Direction::SouthWest>, HelpColumn::None,  "",                               "End",          "move south-west"},
    {key::PgDn,     step<Direction::SouthEast>, HelpColumn::None,  "",                               "PgDn",         "move south-east"},
    {"+",           louder,                     HelpColumn::Left,  "+ : Increase music volume",      "",             "volume up"},
    {"-",           softer,                     HelpColumn::Left,  "- : Decrease music volume",      "",             "volume down"},
    {"<",           climbStairs,                HelpColumn::Left,  "< : Ascend staircase",           "",             "climb a staircase"},
    {">",           descendStairs,              HelpColumn::Left,  "> : Descend staircase",          "",             "descend a staircase"},
    {"?",           help,                       HelpColumn::Left,  "? : Show commands",              "",             "list of commands"},
    {"b",           door,                       HelpColumn::Left,  "b : Bash door",                  "",             "bash a door open"},
    {"c",           scan,                       HelpColumn::Left,  "c : Scan",                       "",             "scan monsters"},
    {"d",           toggleDodging,              HelpColumn::Left,  "d : Dodge",                      "",             "dodging stance on or off"},
    {"g",           pickUpItem,                 HelpColumn::Left,  "g : Get item",                   "",             "pick up"},
    {"i",           inventory,                  HelpColumn::Left,  "i : Inventory",                  "",             "inventory"},
    {"o",           door,                       HelpColumn::Left,  "o : Open door",                  "",             "pick a lock"},
    {"p",           characterSheet,             HelpColumn::Left,  "p : Print character stats",      "",             "character sheet"},
    {"s",           search,                     HelpColumn::Left,  "s : Search for traps & secrets", "",             "search for traps and secrets"},
    {"t",           target,                     HelpColumn::Left,  "t : Target projectile weapon",   "",             "target and fire"},
    {"v",           improve,                    HelpColumn::Left,  "v : Improve chracter",           "",             "spend experience"},
    {"z",           zap,                        HelpColumn::Left,  "z : Zap a wand",                 "",             "zap a wand"},
    {"x",           fullMap,                    HelpColumn::Left,  "x : Expnad mini-map",            "",             "full map"},
    {"D",           disarm,                     HelpColumn::Right, "D : Disarm trap",                "",             "disarm a trap"},
    {"H",           toggleHealthBars,           HelpColumn::Right, "H : Toggle health bars",         "",             "health bars on or off"},
    {"Q",           nullptr,                    HelpColumn::Right, "Q : Quit Game",                  "",             "quit without saving"},
    {"R",           load,                       HelpColumn::Right, "R : Load Game",                  "",             "load the saved game"},
    {"S",           toggleSound,                HelpColumn::Right, "S : Toggle sound effects",       "",             "sound on or off"},
    {"W",           save,                       HelpColumn::Right, "W : Save game",                  "",             "save the game"},
    {"1",           cheatNextLevel,             HelpColumn::None,  "",                               "",             ""},
    {"2",           cheatPreviousLevel,         HelpColumn::None,  "",                               "",             ""},
    {"3",           cheatKillMonsters,          HelpColumn::None,  "",                               "",             ""},
    {"4",           cheatHeal,                  HelpColumn::None,  "",                               "",             ""},
    {"5",           cheatRestock,               HelpColumn::None,  "",                               "",             ""},
    {"6",           cheatStrength,              HelpColumn::None,  "",                               "",             ""},
    {key::RunUp,    run<Direction::North>,      HelpColumn::None,  "",                               "Shift+Up",     "run north"},
    {key::RunDown,  run<Direction::South>,      HelpColumn::None,  "",                               "Shift+Down",   "run south"},
    {key::RunRight, run<Direction::East>,       HelpColumn::None,  "",                               "Shift+Right",  "run east"},
    {key::RunLeft,  run<Direction::West>,       HelpColumn::None,  "",                               "Shift+Left",   "run west"},
    {key::RunHome,  run<Direction::NorthWest>,  HelpColumn::None,  "",                               "Shift+Home",   "run north-west"},
    {key::RunPgUp,  run<Direction::NorthEast>,  HelpColumn::None,  "",                               "Shift+PgUp",   "run north-east"},
    {key::RunEnd,   run<Direction::SouthWest>,  HelpColumn::None,  "",                               "Shift+End",    "run south-west"},
    {key::RunPgDn,  run<Direction::SouthEast>,  HelpColumn::None,  "",                               "Shift+PgDn",   "run south-east"},
    {key::History,  messageHistory,             HelpColumn::None,  "",                               "Ctrl+P",       "message history"},
    {kF1,           moreHelp,                   HelpColumn::None,  "",                               "F1",           "more help"},
    {key::F12,      nullptr,                    HelpColumn::None,  "",                               "F12",          "quit without saving"},
    {key::Close,    nullptr,                    HelpColumn::None,  "",                               "close button", "ask to save, then quit"},
});
// clang-format on

constexpr std::uint32_t kHelpTitleRed = 0xE32636;
// Both columns start on this row and go down by two. The left one has 19 lines, so its last is on
// row 4 + 18 * 2 = 40, clear of the prompt on row 59; more rows in the table bring it closer.
constexpr int kHelpFirstRow = 4;

// Null means no hook. setBeforeCommandKey fills it and runCommandLoop tests it before each key.
void (*beforeCommandKey)() = nullptr;

// The window's close button, as a desktop expects of a game in progress: the
// player may save first, quit without saving, or play on.
void askToSaveAndQuit() {
    // Only a lower-case n, or a y whose save succeeded, ends the program. Esc, a capital Y or
    // another key falls through and the game goes on. So does a y whose save failed: quitting then
    // would lose the progress the player asked to keep.
    postMessage("Save the game before quitting? (y/n, Esc plays on)");
    const std::string answer = readTypedKey();
    if (answer == "n") endProgram(0);
    if (answer == "y" && saveAndTell()) endProgram(0);
}

// The terminal hung up: nobody is left to answer, so the answer is the "y" above.
void saveAndQuitUnasked() { endProgram(saveAndTell() ? 0 : 1); }

}  // namespace

// The span points into a table with static storage, so it stays valid for the whole run and nobody
// has to free or copy it.
std::span<const Command> commandTable() { return kCommands; }

// The row for "+" has no name of its own and gives "+"; the row for key::Up gives "Up", because
// its key text is a code and not something to show a player.
std::string_view keyNameOf(const Command& c) { return c.keyName.empty() ? c.key : c.keyName; }

// Matching is by the whole text and by case: "d" toggles dodging while "D" disarms a trap.
void dispatchCommand(const std::string& keyText) {
    if (keyText.empty()) return;
    const Command* command = rowWhere(kCommands, &Command::key, keyText);
    // Nothing runs in two cases: no row has the key, or its row holds nullptr, as for Q, F12 and
    // the close button, whose work is done in commandPass.
    if (command != nullptr && command->run != nullptr) command->run(keyText);
}

// The ending keys are tested after the dispatch, which does nothing for them: Q, F12 and Close
// have rows without a function, and HangUp has no row. Giving one of these rows a function would
// make it run first and the program end afterwards. A pass on Close may return, when the player
// chooses to play on.
void commandPass(const std::string& keyText) {
    dispatchCommand(keyText);
    sleepMs(10);
    if (keyText == "Q" || keyText == key::F12) endProgram(0);
    if (keyText == key::Close) askToSaveAndQuit();
    if (keyText == key::HangUp) saveAndQuitUnasked();
}

// Draws the page, waits for a key and returns without restoring what was there; the caller
// redraws. The colour is left at white on black.
void showHelpScreen() {
    setColor(kHelpTitleRed, color::Black);
    clearScreen();
    printCentered(2, "Gravemire Commands");
    setColor(color::White, color::Black);
    // Each column's lines go on every other row from the first.
    int leftRow = kHelpFirstRow, rightRow = kHelpFirstRow;
    for (const Command& c : kCommands) {
        if (c.helpColumn == HelpColumn::None) continue;
        // A reference to the counter of the line's own column, so that adding 2 below moves that
        // column alone and the other keeps its place. The HelpColumn value itself serves as the
        // text column for locate.
        int& row = c.helpColumn == HelpColumn::Left ? leftRow : rightRow;
        locate(row, c.helpColumn);
        print(c.help);
        row += 2;
    }
    printCentered(59, "Press any key to continue.");
    waitAnyKey();
}

// The loop has no exit of its own: it is left only through endProgram or an exception thrown
// during a pass.
void runCommandLoop() {
    // Nothing happens without a key, so block instead of spinning.
    for (;;) {
        if (beforeCommandKey != nullptr) beforeCommandKey();
        commandPass(readKey());
    }
}

// There is a single slot, so a new hook replaces the one before it, and nullptr removes it.
void setBeforeCommandKey(void (*hook)()) { beforeCommandKey = hook; }
