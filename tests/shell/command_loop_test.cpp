/*
 * Feeds single keys and whole key scripts to the game's command loop and checks what they leave in
 * the program's state, message history, screen and save files. Most tests set up shared global
 * state such as player, level and settings, queue the keys that later prompts will read, then send
 * one command through commandPass or dispatchCommand. Others let runCommandLoop or runGame read
 * the queue until Q ends the run. Answers have to be queued before the command goes in, because a
 * prompt that finds the queue empty throws KeyScriptExhausted. Tests that save work inside a
 * ScratchDirectory.
 */
#include "shell/command_loop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "display/messages.h"
#include "dungeon/level_change.h"
#include "items/underfoot.h"
#include "shell/startup.h"
#include "state/monster.h"
#include "state/save_files.h"
#include "test_support.h"
#include "tools/scratch_directory.h"

// Fixture for the tests below. Those that loop over cases in one test body call resetProgramState
// themselves, since nothing else clears the globals between two cases.
class CommandLoop : public GameTest {
protected:
    // An open level with the player in its middle and nothing seen yet.
    static void smallLevel(int depth) {
        // The map is opened before the player is placed, and no view is computed here, so the
        // player's own cell stays unseen until a command refreshes the view.
        // EachCommandRedrawsAsItsRowSays relies on that.
        openMap(1, 1, 30, 30);
        level.levelNumber = depth;
        player.x = 10;
        player.y = 10;
        player.vision = 3;
        setPlayerName("Hero");
    }
};

// Both quit keys have to end the program with status 0, and only after at least 10 ms have passed
// on the game's timer.
TEST_F(CommandLoop, QuitKeysEndWithStatusZeroAfterThePause) {
    for (const std::string& quit : {std::string("Q"), std::string(key::F12)}) {
        const double before = timerSeconds();
        // exitCodeOf gives the status the program ended with, or -1 when the call came back and
        // play goes on.
        EXPECT_EQ(exitCodeOf([&] { commandPass(quit); }), 0);
        EXPECT_GE(timerSeconds() - before, 0.010);
    }
}

// Lower-case q, Esc, capital Z and the empty string an idle read can give must all pass through
// without a trace. Keys are case sensitive: Q quits while q does nothing.
TEST_F(CommandLoop, KeysBoundToNothingDoNothing) {
    level.levelNumber = 4;
    player.x = 10;
    const Player before = player;
    for (const std::string& k : {std::string("q"), std::string(key::Esc), std::string("Z"), std::string("")}) {
        EXPECT_EQ(exitCodeOf([&] { commandPass(k); }), -1) << "key " << k;
    }
    // Comparing the raw bytes catches a change in any field of the player, not just in those a
    // test would think to name.
    EXPECT_EQ(std::memcmp(&before, &player, sizeof(Player)), 0);
    EXPECT_EQ(level.levelNumber, 4);
}

// The window's close button asks on the message line; only "y" and "n" leave the game.
TEST_F(CommandLoop, CloseButtonAsksToSaveBeforeQuitting) {
    constexpr std::string_view kQuestion = "Save the game before quitting? (y/n, Esc plays on)";
    struct Case {
        std::string answer;
        int exitCode;  // -1: play goes on
        bool saved;
        std::string lastMessage;
    };
    // Only the exact lower-case "y" and "n" count. A capital Y, a command key such as Q, or a
    // second press of the close button all act like Esc: nothing is saved and the game goes on.
    const Case cases[] = {
        {"y", 0, true, "Game saved."},
        {"n", 0, false, std::string(kQuestion)},
        {std::string(key::Esc), -1, false, std::string(kQuestion)},
        {"x", -1, false, std::string(kQuestion)},
        {"Y", -1, false, std::string(kQuestion)},
        {"Q", -1, false, std::string(kQuestion)},  // an answer, not a command
        {std::string(key::Close), -1, false, std::string(kQuestion)},
    };
    smallLevel(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answer));
        // A fresh folder for each case, so the file list checked below holds nothing but what this
        // answer wrote.
        const ScratchDirectory directory;
        clearMessageHistory();
        const Player before = player;
        // The first key is read by readKey and raises the question; the second is taken by the
        // question itself. An empty queue afterwards shows that the answer was used up and did not
        // stay behind as a command.
        keys.pushKeys({std::string(key::Close), c.answer});
        EXPECT_EQ(exitCodeOf([] { commandPass(readKey()); }), c.exitCode);
        EXPECT_EQ(keys.pendingKeys(), 0u);
        EXPECT_EQ(messageHistory()[0], c.lastMessage);
        // History is newest first. After a save "Game saved." sits at index 0 and pushes the
        // question to index 1; otherwise the question is still the newest message.
        EXPECT_EQ(messageHistory()[c.saved ? 1 : 0], kQuestion);
        const std::vector<std::string> files =
            c.saved ? std::vector<std::string>{kLevelSaveFile, kPlayerSaveFile, kSaveLock} : std::vector<std::string>{};
        EXPECT_EQ(directory.entries(), files);
        EXPECT_EQ(std::memcmp(&before, &player, sizeof(Player)), 0);
        EXPECT_EQ(level.levelNumber, 3);
    }
}

// A failed save must not cost the player the game: "y" then behaves like Esc, with messages that
// tell what went wrong and what to remove.
TEST_F(CommandLoop, CloseButtonPlaysOnWhenTheSaveFails) {
    smallLevel(3);
    const ScratchDirectory directory;
    // A directory with something in it stands where the temporary save file should go. It can
    // neither be opened as a file nor removed by a plain delete, so the save fails on each system
    // in the same way.
    std::filesystem::create_directories(std::filesystem::path(kLevelSaveTemporary) / "in the way");
    keys.pushKeys({std::string(key::Close), "y"});
    EXPECT_EQ(exitCodeOf([] { commandPass(readKey()); }), -1);
    EXPECT_EQ(messageHistory()[0], "Could not save game.");
    // The advice is posted before the failure line, so it is the second newest, and the question
    // that came first is third.
    EXPECT_EQ(messageHistory()[1], "Remove grvlvl.dat.tmp to save again.");
    EXPECT_EQ(messageHistory()[2], "Save the game before quitting? (y/n, Esc plays on)");
    // The obstacle is left alone and no save file appears; the lock file is there even though the
    // save failed.
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{kLevelSaveTemporary, kSaveLock}));
    // Play is really still possible: the loop takes one more command, raising the volume to 130,
    // before Q ends it.
    keys.pushKeys({"+", "Q"});
    EXPECT_EQ(exitCodeOf(runCommandLoop), 0) << "the game goes on";
    EXPECT_EQ(settings.volume, 130);
}

// A hang-up of the terminal leaves nobody to answer: the game is saved as the
// close button's "y" saves it, asking nothing, and ends; failing that, it ends all the same.
TEST_F(CommandLoop, HangUpSavesWithoutAskingAndEnds) {
    smallLevel(3);
    {
        // This folder lives only in the inner block, so the failing save further down starts in an
        // empty one of its own.
        const ScratchDirectory directory;
        keys.pushKeys({"y"});  // not read: nothing is asked
        EXPECT_EQ(exitCodeOf([] { commandPass(std::string(key::HangUp)); }), 0);
        // The "y" is still queued. Had the hang-up asked the question, it would have been eaten.
        EXPECT_EQ(keys.pendingKeys(), 1u);
        EXPECT_EQ(messageHistory()[0], "Game saved.");
        EXPECT_EQ(directory.entries(), (std::vector<std::string>{kLevelSaveFile, kPlayerSaveFile, kSaveLock}));
    }
    const ScratchDirectory directory;
    std::filesystem::create_directories(std::filesystem::path(kLevelSaveTemporary) / "in the way");
    // The program ends even though the save failed, and status 1 tells this apart from the 0 of a
    // successful save.
    EXPECT_EQ(exitCodeOf([] { commandPass(std::string(key::HangUp)); }), 1);
    EXPECT_EQ(messageHistory()[0], "Could not save game.");
}

// One press moves the volume by 2 and it starts at 128, so 70 presses would carry it to 268 or to
// -12. It has to stop at 256 and 0 instead.
TEST_F(CommandLoop, VolumeStaysWithinItsRange) {
    for (int i = 0; i < 70; ++i) dispatchCommand("+");
    EXPECT_EQ(settings.volume, 256);
    settings = Settings{};
    for (int i = 0; i < 70; ++i) dispatchCommand("-");
    EXPECT_EQ(settings.volume, 0);
    // A press after the lower limit counts at once: the volume goes from 0 to 2, so the surplus
    // presses were dropped and not stored up.
    dispatchCommand("+");
    EXPECT_EQ(settings.volume, 2);
}

// Sound starts switched off, so the first S turns it on.
TEST_F(CommandLoop, SoundTogglesWithItsMessages) {
    dispatchCommand("S");
    EXPECT_EQ(settings.soundOn, 1);
    EXPECT_EQ(messageHistory()[0], "Sound on.");
    dispatchCommand("S");
    EXPECT_EQ(settings.soundOn, 0);
    EXPECT_EQ(messageHistory()[0], "Sound off.");
}

TEST_F(CommandLoop, StanceAndHealthBarsFlip) {
    // Any nonzero value counts as dodging, so 5 flips to 0 and not to some other nonzero value;
    // the next flip gives exactly 1.
    player.dodging = 5;
    dispatchCommand("d");
    EXPECT_EQ(player.dodging, 0);
    dispatchCommand("d");
    EXPECT_EQ(player.dodging, 1);
    level.showHealthBars = 1;
    dispatchCommand("H");
    EXPECT_EQ(level.showHealthBars, 0);
}

// The digits are bound to commands all the time but act only while cheatMode is set. The first
// half presses all six with it off and expects level, strength, hit points and exit count
// untouched.
TEST_F(CommandLoop, CheatKeysNeedCheatMode) {
    openMap(1, 1, 10, 10);
    player.x = 5;
    player.y = 5;
    level.levelNumber = 3;
    player.endurance = 70;
    player.strength = 60;
    player.maxHitPoints = 130;
    player.hitPoints = 20;
    for (const char* k : {"1", "2", "3", "4", "5", "6"}) dispatchCommand(k);
    EXPECT_EQ(level.levelNumber, 3);
    EXPECT_EQ(player.hitPoints, 20);
    EXPECT_EQ(player.strength, 60);
    EXPECT_EQ(levelExitsOf(3), 0);

    settings.cheatMode = 1;
    // Maximum hit points follow from endurance plus bare strength: 70 + 60 = 130 before and 70 +
    // 70 = 140 after. Counting the modifier of 9 would give 149.
    player.strengthMod = 9;  // modifiers do not count for the strength cheat
    dispatchCommand("6");
    EXPECT_EQ(player.strength, 70);
    EXPECT_EQ(player.maxHitPoints, 140);
    // Raising the maximum does not heal; the current 20 stays until the health cheat lifts it to
    // the new maximum of 140.
    EXPECT_EQ(player.hitPoints, 20);
    dispatchCommand("4");
    EXPECT_EQ(player.hitPoints, 140);
    EXPECT_EQ(messageHistory()[0], "Full health.");
    dispatchCommand("1");
    EXPECT_EQ(level.levelNumber, 4);
    // Each cheat that changes the level counts as an exit from the level it leaves, so going down
    // and back up marks level 3 once and level 4 once.
    EXPECT_EQ(levelExitsOf(3), 1);
    dispatchCommand("2");
    EXPECT_EQ(level.levelNumber, 3);
    EXPECT_EQ(levelExitsOf(4), 1);
}

// Strength starts 5 below the largest 32-bit value, so the usual gain of 10 would overflow. It
// must stop at the limit, and so must the maximum hit points, where endurance adds another 100.
TEST_F(CommandLoop, StrengthCheatStopsAtTheLargestInt) {
    openMap(1, 1, 10, 10);
    player.x = 5;
    player.y = 5;
    level.levelNumber = 3;
    settings.cheatMode = 1;
    player.strength = std::numeric_limits<std::int32_t>::max() - 5;
    player.endurance = 100;
    dispatchCommand("6");
    EXPECT_EQ(player.strength, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(player.maxHitPoints, std::numeric_limits<std::int32_t>::max());
}

// One cell beside the staircase the key does nothing and posts nothing. On the staircase it is
// recognised, and on level 1 the answer is the barred way, since the player holds no quest items.
TEST_F(CommandLoop, StairsOnlyFromTheStoredStaircase) {
    level.levelNumber = 1;
    level.stairsUpX = 5;
    level.stairsUpY = 6;
    player.x = 5;
    player.y = 7;
    dispatchCommand("<");
    EXPECT_TRUE(messageHistory()[0].empty());
    player.y = 6;
    dispatchCommand("<");
    EXPECT_EQ(messageHistory()[0], "The way is magically barred.");
    EXPECT_EQ(level.levelNumber, 1);
}

// If two rows shared a key, the key alone could not tell which one is meant. The count is taken
// before the key is added, so it is 0 for a key met the first time.
TEST_F(CommandLoop, EveryRowHasItsOwnKey) {
    std::vector<std::string_view> seen;
    for (const Command& c : commandTable()) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c.key), 0) << "key bound twice";
        seen.push_back(c.key);
    }
}

// A row's help line names the row's own key, so a new command cannot be listed under another.
TEST_F(CommandLoop, EveryHelpLineNamesItsRowsKey) {
    for (const Command& c : commandTable()) {
        // A row that is placed in neither help column must not carry a text, as nothing would show
        // it.
        if (c.helpColumn == HelpColumn::None) {
            EXPECT_TRUE(c.help.empty()) << c.key;
        } else if (c.key.size() == 1 && c.key[0] > ' ') {  // a printable key names itself
            // The first four characters are the key, a space, a colon and a space, as in "b : Bash
            // door". Keys such as the arrows are longer strings or control characters and are
            // listed under a name, so they are exempt.
            EXPECT_EQ(c.help.substr(0, 4), std::string(c.key) + " : ") << c.key;
        }
    }
}

TEST_F(CommandLoop, HelpScreen) {
    keys.pushKeys({"z", "y"});
    showHelpScreen();
    EXPECT_EQ(keys.pendingKeys(), 1u);  // only the key that closed it is taken
    // Rows not listed here must be blank, so a new or moved help line needs a matching entry.
    const std::map<int, std::string> golden = {
        {2, "                              Gravemire Commands"},
        {4, " Esc : Exit program                D : Disarm trap"},
        {6, " Arrows/Numpad: Move character     H : Toggle health bars"},
        {8, " + : Increase music volume         Q : Quit Game"},
        {10, " - : Decrease music volume         R : Load Game"},
        {12, " < : Ascend staircase              S : Toggle sound effects"},
        {14, " > : Descend staircase             W : Save game"},
        {16, " ? : Show commands"},
        {18, " b : Bash door"},
        {20, " c : Scan"},
        {22, " d : Dodge"},
        {24, " g : Get item"},
        {26, " i : Inventory"},
        {28, " o : Open door"},
        {30, " p : Print character stats"},
        {32, " s : Search for traps & secrets"},
        {34, " t : Target projectile weapon"},
        {36, " v : Improve chracter"},
        {38, " z : Zap a wand"},
        {40, " x : Expnad mini-map"},
        {59, "                          Press any key to continue."},
    };
    for (int row = 1; row <= kTextRows; ++row) {
        std::string text = screenRow(row);
        // Trailing blanks are cut. On a blank row find_last_not_of gives npos, and npos + 1 wraps
        // to 0, so the whole row is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        const auto expected = golden.find(row);
        EXPECT_EQ(text, expected == golden.end() ? "" : expected->second) << "row " << row;
    }
    // Screen cells count from 1: the title follows 30 spaces and so begins in column 31. The three
    // cells checked are the first letters of the title, of a command line and of the closing
    // prompt.
    EXPECT_EQ(screenCell(2, 31).fg, 0xE32636u);
    EXPECT_EQ(screenCell(4, 2).fg, 0xFFFFFFu);
    EXPECT_EQ(screenCell(59, 27).fg, 0xFFFFFFu);
}

// The message history and the second help screen change nothing and give back
// the screen they were opened on, colours and all.
TEST_F(CommandLoop, HistoryAndMoreHelpGiveTheScreenBack) {
    struct Case {
        std::string key;
        std::vector<std::string> answers;
    };
    const Case cases[] = {
        {std::string(key::History), {std::string(key::Esc)}},
        {std::string(key::History), {std::string(key::PgUp), "x", std::string(key::Up), std::string(key::Enter)}},
        {key::function(1), {" "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.key));
        resetProgramState();
        smallLevel(2);
        for (int n = 1; n <= 70; ++n) postMessage("Message " + std::to_string(n));
        refreshView();
        // Redrawing the main screen would lose this line, so the comparison passes only if the
        // page itself was kept and put back.
        postMessage("Shown after the render");  // on the shown page only
        const std::string text = screenText();
        // Text alone would miss a change of colour, so the foreground and background of each cell
        // are recorded too, in the same order as in the second pass below.
        std::vector<std::uint32_t> colors;
        for (int row = 1; row <= kTextRows; ++row)
            for (int column = 1; column <= kTextColumns; ++column) {
                colors.push_back(screenCell(row, column).fg);
                colors.push_back(screenCell(row, column).bg);
            }
        // Level holds whole-map arrays, so the copy goes on the heap and not on the stack.
        const auto levelBefore = std::make_unique<Level>(level);
        const Player playerBefore = player;
        const auto logBefore = messageLog();
        // Seeding before the command and again after the first draw makes the two draws equal only
        // if the command took no random number in between.
        seedRandom(99);

        keys.pushKeys(c.answers);
        EXPECT_EQ(exitCodeOf([&] { commandPass(c.key); }), -1);
        EXPECT_EQ(keys.pendingKeys(), 0u);
        EXPECT_EQ(screenText(), text);
        std::vector<std::uint32_t> colorsAfter;
        for (int row = 1; row <= kTextRows; ++row)
            for (int column = 1; column <= kTextColumns; ++column) {
                colorsAfter.push_back(screenCell(row, column).fg);
                colorsAfter.push_back(screenCell(row, column).bg);
            }
        EXPECT_EQ(colorsAfter, colors);
        EXPECT_EQ(std::memcmp(&player, &playerBefore, sizeof(Player)), 0);
        EXPECT_EQ(std::memcmp(&level, levelBefore.get(), sizeof(Level)), 0);
        EXPECT_EQ(messageLog(), logBefore);
        const int draw = randomRange(1, 32767);
        seedRandom(99);
        EXPECT_EQ(randomRange(1, 32767), draw) << "no random draw";
    }
}

// The rows the game adds: each run key runs its step key's direction, F1 is F1.
TEST_F(CommandLoop, AddedKeysAreTheirRows) {
    for (const Command& c : commandTable()) {
        if (c.keyName == "F1") {
            EXPECT_EQ(c.key, key::function(1));
        }
        if (c.keyName.starts_with("Shift+")) {
            const Command* step = nullptr;
            // Finds the step command whose run key is this row's key. If no step key leads here,
            // the pointer stays null and the assertion below ends the test before it is used.
            for (const Command& s : commandTable())
                if (key::runKeyOf(s.key) == c.key) step = &s;
            ASSERT_NE(step, nullptr) << c.keyName;
            EXPECT_EQ(c.keyName, "Shift+" + std::string(keyNameOf(*step)));
            // The first five characters of the step's text are its verb and a space; what is left
            // is the direction, which has to be the same for the run.
            EXPECT_EQ(c.does, "run " + std::string(step->does.substr(5))) << "the step's direction";
        }
    }
}

TEST_F(CommandLoop, WholeRunEndsOnQuitWithStatusZero) {
    // The queue plays a whole session: past the title, into a new game, through character
    // generation and the name, then the commands.
    keys.pushKeys({" ", "n", std::string(key::Enter)});  // title, new game, accept the rolled character
    keys.type("Hero");
    keys.pushKey(key::Enter);
    // The close button's question, answered with Esc, plays on.
    keys.pushKeys({"q", std::string(key::Esc), std::string(key::Close), std::string(key::Esc), "+", "Q"});
    EXPECT_EQ(runGame(7u), 0);
    EXPECT_EQ(keys.title(), "Gravemire 1.0");
    // The + after the refused close was obeyed, which shows that the loop went on reading
    // commands.
    EXPECT_EQ(settings.volume, 130);
}

// Without a Q the loop asks for another key after the +, and the exception from the empty queue is
// what stops a script that does not quit.
TEST_F(CommandLoop, RunWaitingForKeysEndsWhenTheScriptIsUsedUp) {
    keys.pushKeys({" ", "n", std::string(key::Enter)});
    keys.type("Hero");
    keys.pushKeys({std::string(key::Enter), "+"});
    EXPECT_THROW(runGame(7u), KeyScriptExhausted);
}

// "Then refresh" recomputes what the player sees before drawing; "then redraw"
// only draws; the other commands leave the main screen as it was.
TEST_F(CommandLoop, EachCommandRedrawsAsItsRowSays) {
    struct Case {
        const char* key;
        std::vector<std::string> answers;  // for the screens the command opens
        bool refreshes;
        bool redraws;
    };
    // Keys 1 and 2 are not in this table because they change the level, which the checks on cell
    // (10, 10) and on "Dungeon Level: 2" could not survive.
    const Case cases[] = {
        {"?", {" "}, true, true},
        {"c", {}, false, false},
        {"d", {}, false, true},
        {"o", {std::string(key::Up)}, true, true},
        {"b", {std::string(key::Up)}, true, true},
        {"g", {}, true, true},
        {"i", {std::string(key::Esc)}, true, true},
        {"p", {" "}, true, true},
        {"s", {}, true, true},
        {"v", {"q", std::string(key::Enter)}, true, true},
        {"x", {" "}, false, true},
        {"H", {}, false, true},
        {"S", {}, false, false},
        {"+", {}, false, false},
        {"-", {}, false, false},
        {"3", {}, true, true},
        {"4", {}, true, true},
        {"5", {}, true, true},
        {"6", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        resetProgramState();
        smallLevel(2);
        settings.cheatMode = 1;
        keys.pushKeys(c.answers);
        // A marker where the status line goes: a redraw replaces it.
        setColor(0xFFFFFF, 0x000000);
        // The screen is wiped and row 58 filled with # after the level is set up, so a status line
        // found there later can only come from the command.
        clearScreen();
        locate(58, 1);
        print(std::string(kTextColumns, '#'));

        dispatchCommand(c.key);
        // The player's own cell becomes seen only when the view is recomputed, which tells a
        // refresh from a plain redraw.
        EXPECT_EQ(level.seen[cellIndex(10, 10)], c.refreshes ? 1 : 0);
        EXPECT_EQ(screenRow(58).find("Dungeon Level: 2") != std::string::npos, c.redraws) << screenRow(58);
    }
}

TEST_F(CommandLoop, CheatsPostTheirMessagesAndStayInTheDungeon) {
    struct Case {
        const char* key;
        int depth;
        const char* message;  // nullptr: the cheat does nothing there
        int depthAfter;
    };
    // Levels 1 and 25 are the ends of the dungeon: going up from 1 or down from 25 changes nothing
    // and posts nothing.
    const Case cases[] = {
        {"1", 24, "Next level.", 25},       {"1", 25, nullptr, 25},
        {"2", 2, "Previous level.", 1},     {"2", 1, nullptr, 1},
        {"3", 4, "Monsters killed.", 4},    {"4", 4, "Full health.", 4},
        {"5", 4, "Restocking dungeon.", 4}, {"6", 4, "Increasing strength.", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " on level " << c.depth);
        resetProgramState();
        smallLevel(c.depth);
        settings.cheatMode = 1;
        dispatchCommand(c.key);
        EXPECT_EQ(level.levelNumber, c.depthAfter);
        EXPECT_EQ(levelExitsOf(c.depth), c.depthAfter != c.depth ? 1 : 0);
        const auto& history = messageHistory();
        if (c.message == nullptr) {
            EXPECT_TRUE(history[0].empty()) << history[0];
        } else {
            // The whole history is searched, so other messages posted after the cheat's own do not
            // matter.
            EXPECT_NE(std::find(history.begin(), history.end(), c.message), history.end());
        }
    }
}

// The orc carries 20 coins and the player starts with known experience, so a kill handled like a
// won fight would show on the floor or in the totals.
TEST_F(CommandLoop, KillCheatLeavesNoLootAndNoExperience) {
    smallLevel(4);
    settings.cheatMode = 1;
    Monster& orc = monsterSlot(1);
    clearMonster(orc);
    orc.typeId = 2041;
    orc.x = 12;
    orc.y = 10;
    orc.heading = Direction::North;
    orc.maxHitPoints = orc.hitPoints = 30;
    orc.supplies = made(ItemCategory::Supply, 105, "Bag of coins", {{word::supply::quantity, 20}});
    player.experience = 70;
    player.totalExperience = 300;
    dispatchCommand("3");
    // A type of 0 marks the monster slot as empty.
    EXPECT_EQ(orc.typeId, 0);
    EXPECT_EQ(player.experience, 70);
    EXPECT_EQ(player.totalExperience, 300);
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y) ASSERT_EQ(level.floorItems[cellIndex(x, y)].category, 0);
}

TEST_F(CommandLoop, CharacterSheetTakesTheKeyThatClosesIt) {
    smallLevel(2);
    // With no key queued the sheet is drawn and the wait for a key throws, which leaves the sheet
    // on the screen to be read by the next two checks.
    EXPECT_THROW(dispatchCommand("p"), KeyScriptExhausted);  // the sheet waits for its key
    EXPECT_EQ(screenRow(2).find("Character Stats"), 31u);
    EXPECT_EQ(screenRow(55).find("Press any key to continue."), 26u);

    keys.pushKey("d");
    commandPass("p");
    EXPECT_EQ(keys.pendingKeys(), 0u);
    // The d only closed the sheet. Had it reached the command loop as well, dodging would now be
    // 1.
    EXPECT_EQ(player.dodging, 0);
    EXPECT_EQ(level.seen[cellIndex(10, 10)], 1);
}

TEST_F(CommandLoop, StaircasesAtTheEdgesOfTheDungeon) {
    // Level 24 leads down to the bottom; climbing from level 2 needs no quest items.
    for (const auto& [depth, keyText, depthAfter] : {std::tuple{24, ">", 25}, std::tuple{2, "<", 1}}) {
        SCOPED_TRACE(keyText);
        resetProgramState();
        level.levelNumber = depth;
        enterLevel();
        // For > the player has to be put on the staircase down. For < no move is needed, as
        // entering the level leaves the player where the way up is.
        if (std::string(keyText) == ">") {
            player.x = level.stairsDownX;
            player.y = level.stairsDownY;
        }
        dispatchCommand(keyText);
        EXPECT_EQ(level.levelNumber, depthAfter);
        EXPECT_EQ(levelExitsOf(depth), 1);
        const auto& history = messageHistory();
        EXPECT_EQ(std::find(history.begin(), history.end(), "The way is magically barred."), history.end());
    }
}

// The browser learns where the player stands before each command is read.
TEST_F(CommandLoop, BeforeEachCommandKeyTheHookSeesTheScreenOfTheLastCommand) {
    smallLevel(3);
    // Static, so that the hook, a lambda without captures, can reach it. It outlives the test,
    // hence the clear before use.
    static std::vector<int> columns;
    columns.clear();
    setBeforeCommandKey([] { columns.push_back(player.x); });
    keys.pushKeys({std::string(key::Right), std::string(key::Right), "Q"});
    EXPECT_EQ(exitCodeOf(runCommandLoop), 0);
    // The hook is global, so it is taken out again before another test reads commands.
    setBeforeCommandKey(nullptr);
    // Three keys give three calls: at column 10 before the first step, 11 before the second and 12
    // before Q. A call after the key would have missed the 10.
    EXPECT_EQ(columns, (std::vector<int>{10, 11, 12}));
}
