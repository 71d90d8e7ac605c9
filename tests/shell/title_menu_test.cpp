/*
 * Drives the title, the menu and whole runs of the game with scripted keys, then reads the outcome
 * from the headless screen and the global game state. A script that runs out throws
 * KeyScriptExhausted, which the tests use to stop the game at a screen that waits for a key. Tests
 * that start several runs call resetProgramState between them, so that what a later run shows
 * comes from its own start or from the save files.
 */
#include "shell/title_menu.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "display/messages.h"
#include "shell/startup.h"
#include "state/save_files.h"
#include "test_support.h"
#include "tools/scratch_directory.h"

namespace {

class FrontScreens : public GameTest {
protected:
    // Runs the menu until the script is used up, leaving it on the screen.
    void menuUntilScriptEnds(const std::vector<std::string>& script) {
        keys.pushKeys(script);
        EXPECT_THROW(showMainMenu(), KeyScriptExhausted);
    }
    static bool isHighlighted(int row) {
        // Column 34 is the blank before each label's bracket, so a highlighted entry shows there
        // as a space on white with black as its text colour.
        const TextCell cell = screenCell(row, 34);
        return cell.glyph == ' ' && cell.fg == 0x000000 && cell.bg == 0xFFFFFF;
    }
    static std::string rightTrimmed(std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
};

}  // namespace

TEST_F(FrontScreens, TitleTakesExactlyTheKeyPressed) {
    keys.pushKeys({"a", "b"});
    showTitleScreen();
    // Of "a" and "b" only the first may be taken; a title that drained the queue would swallow
    // keys meant for the menu.
    EXPECT_EQ(keys.pendingKeys(), 1u);
    EXPECT_EQ(screenCell(5, 36).glyph, 'G');
}

TEST_F(FrontScreens, MenuChoices) {
    struct Case {
        std::vector<std::string> keys;
        int choice;
    };
    // The highlight starts on New Game and wraps both ways: Up goes to Quit, and three Downs come
    // back to New Game. Letters choose at once in either case, wherever the highlight is. The last
    // case shows that unknown keys, Left, Right and an empty poll change nothing.
    const Case cases[] = {
        {{std::string(key::Enter)}, kMenuNewGame},
        {{std::string(key::Up), std::string(key::Enter)}, kMenuQuit},
        {{std::string(key::Up), std::string(key::Up), std::string(key::Enter)}, kMenuLoadGame},
        {{std::string(key::Down), std::string(key::Enter)}, kMenuLoadGame},
        {{std::string(key::Down), std::string(key::Down), std::string(key::Down), std::string(key::Enter)},
         kMenuNewGame},
        {{"n"}, kMenuNewGame},
        {{"N"}, kMenuNewGame},
        {{"l"}, kMenuLoadGame},
        {{std::string(key::Down), "L"}, kMenuLoadGame},
        {{"q"}, kMenuQuit},
        {{"Q"}, kMenuQuit},
        {{std::string(key::Esc)}, kMenuQuit},
        {{std::string(key::F12)}, kMenuQuit},
        {{std::string(key::Close)}, kMenuQuit},
        {{"x", std::string(key::Right), std::string(key::Left), "", std::string(key::Enter)}, kMenuNewGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        keys.pushKeys(c.keys);
        EXPECT_EQ(showMainMenu(), c.choice);
        // A key left over would be read by the next case and spoil its result.
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
}

TEST_F(FrontScreens, MenuScreenAndHighlight) {
    menuUntilScriptEnds({});
    EXPECT_EQ(rightTrimmed(screenRow(2)), std::string(35, ' ') + "Gravemire");
    // Column 36 holds the title's first letter, after the 35 spaces checked above.
    EXPECT_EQ(screenCell(2, 36).fg, 0xE32636u);
    EXPECT_EQ(rightTrimmed(screenRow(4)), std::string(21, ' ') + "The Search for the Crown of Ostrevane");
    EXPECT_EQ(screenCell(4, 22).fg, 0xFFE303u);
    EXPECT_EQ(screenRow(10).substr(33, 13), " (N)ew Game  ");
    EXPECT_EQ(screenRow(12).substr(33, 13), " (L)oad Game ");
    EXPECT_EQ(screenRow(14).substr(33, 13), " (Q)uit Game ");
    EXPECT_TRUE(isHighlighted(10));
    EXPECT_FALSE(isHighlighted(12));
    EXPECT_EQ(screenCell(12, 35).fg, 0xFFFFFFu);
    // Kept to show that keys without a meaning leave every character of the menu as it was.
    const std::string untouched = screenText();

    resetScreen();
    menuUntilScriptEnds({"x", std::string(key::Right)});
    EXPECT_EQ(screenText(), untouched);
    EXPECT_TRUE(isHighlighted(10));

    menuUntilScriptEnds({std::string(key::Up)});
    EXPECT_TRUE(isHighlighted(14));
    EXPECT_FALSE(isHighlighted(10));

    // The call before left the highlight on Quit Game; a new call starts again at New Game, which
    // is why row 10 is lit below.
    keys.pushKey("l");
    EXPECT_EQ(showMainMenu(), kMenuLoadGame);
    EXPECT_TRUE(isHighlighted(10));  // the letter chooses without moving the highlight
    EXPECT_FALSE(isHighlighted(12));
}

TEST_F(FrontScreens, MenuWaitsInsteadOfSpinning) {
    // With an empty script the first wait for a key throws, so the difference is all the time the
    // menu took to get there.
    const double before = timerSeconds();
    menuUntilScriptEnds({});
    EXPECT_LE(timerSeconds() - before, 0.001);  // one empty poll, then a wait for a key
}

namespace {

class StartUp : public GameTest {
protected:
    // As a member it exists before the test body starts and goes after it ends, so the saves,
    // journals and locks of a test stay within that test.
    ScratchDirectory directory;
};

}  // namespace

TEST_F(StartUp, FailedLoadAtTheMenuReturnsToTheMenu) {
    // The space passes the title and "l" asks for a load, which fails as nothing has been saved;
    // the script then ends at the message.
    keys.pushKeys({" ", "l"});
    EXPECT_THROW(runGame(1), KeyScriptExhausted);
    EXPECT_EQ(screenRow(1).substr(0, 35), "Could not load game. Press any key.");
    EXPECT_EQ(screenCell(1, 1).fg, 0xFFFFFFu);
    EXPECT_EQ(screenCell(1, 1).bg, 0x000000u);

    // What stood in the way of the load is told on the next row.
    resetProgramState();
    // A directory under the journal's name stands where the game needs a file, so the note tells
    // the player what to remove.
    std::filesystem::create_directory(kSaveJournal);
    keys.pushKeys({" ", "l"});
    EXPECT_THROW(runGame(1), KeyScriptExhausted);
    EXPECT_EQ(screenRow(2).substr(0, 33), "Remove grvsave.jnl to save again.");
    std::filesystem::remove(kSaveJournal);

    // And why a save cut short is not loaded.
    resetProgramState();
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete before the game looks at them.
    std::ofstream(kSaveJournal) << "damaged";
    std::ofstream(kLevelSaveBackup) << "the old level, perhaps";
    keys.pushKeys({" ", "l"});
    EXPECT_THROW(runGame(1), KeyScriptExhausted);
    EXPECT_EQ(screenRow(2).substr(0, 43), "Bad journal, save cut short: nothing moved.");
    // Both files must go, or the last part would meet the damaged journal again.
    std::filesystem::remove(kSaveJournal);
    std::filesystem::remove(kLevelSaveBackup);

    resetProgramState();
    // "x" answers the failure message, and "q" is then read by the menu, which shows that the game
    // went back there.
    keys.pushKeys({" ", "l", "x", "", "q"});  // "" is a moment with no key, which ends the drain
    EXPECT_EQ(runGame(1), 0);
    EXPECT_EQ(screenRow(12).substr(33, 13), " (L)oad Game ");
}

TEST_F(StartUp, LoadFromTheMenuResumesTheSavedGame) {
    clearLevel();
    // Floor fills 1 to 78 both ways and leaves the outer wall of clearLevel, so the player's place
    // at (33, 44) is open ground.
    for (int x = 1; x <= 78; ++x)
        for (int y = 1; y <= 78; ++y) level.tiles[cellIndex(x, y)] = TileCode::Floor;
    level.levelNumber = 7;
    player.x = 33;
    player.y = 44;
    saveGame();
    // Wipes the level and player in memory; 7, 33 and 44 can then only come back from the files.
    resetProgramState();

    keys.pushKeys({" ", "l", "Q"});
    EXPECT_EQ(runGame(1), 0);
    EXPECT_EQ(level.levelNumber, 7);
    EXPECT_EQ(player.x, 33);
    EXPECT_EQ(player.y, 44);
}

// Nothing is under way at the title and the menu, so the window's close button quits at once.
TEST_F(StartUp, TheCloseButtonQuitsAtTheTitleAndTheMenu) {
    for (const std::vector<std::string>& script :
         {std::vector<std::string>{std::string(key::Close)},
          std::vector<std::string>{" ", std::string(key::Down), std::string(key::Close)}}) {
        SCOPED_TRACE(::testing::PrintToString(script));
        resetProgramState();
        // The first round leaves its "n" unread. Without a new backend state the second round
        // would read that key first, and the count of pending keys would be wrong.
        keys = HeadlessBackend{};
        keys.pushKeys(script);
        keys.pushKey("n");  // would start a game if the close button were not heeded
        EXPECT_EQ(runGame(1), 0);
        EXPECT_EQ(level.levelNumber, 0);
        EXPECT_EQ(keys.pendingKeys(), 1u);
        EXPECT_EQ(directory.entries(), std::vector<std::string>{kSaveLock}) << "no save, only the folder's lock";
    }
}

TEST_F(StartUp, MenuChoicesStartOrEndTheRun) {
    keys.pushKeys({" ", "q"});
    EXPECT_EQ(runGame(1), 0);
    EXPECT_EQ(level.levelNumber, 0);  // no game was started

    resetProgramState();
    keys.pushKeys({" ", "n", std::string(key::Enter)});  // title, new game, accept the rolled character
    keys.type("Hero");
    keys.pushKey(key::Enter);
    EXPECT_THROW(runGame(1), KeyScriptExhausted);  // waiting in the command loop
    EXPECT_EQ(level.showHealthBars, 1);
    EXPECT_EQ(level.levelNumber, 1);
    EXPECT_EQ(playerName(), "Hero");
    // A new character starts on the stairs up.
    EXPECT_EQ((Position{player.x, player.y}), (Position{level.stairsUpX, level.stairsUpY}));
    EXPECT_NE(screenRow(58).find("Dungeon Level: 1"), std::string::npos);
}

// The whole front twice: a new game saved with "W" and quit, then a second run
// that loads it from the menu and shows the same map.
TEST_F(StartUp, ASavedGameComesBackInTheNextRun) {
    keys.pushKeys({" ", "n", std::string(key::Enter)});
    keys.type("Hero");
    keys.pushKeys({std::string(key::Enter), "W", "Q"});
    EXPECT_EQ(runGame(5), 0);
    EXPECT_EQ(messageHistory()[0], "Game saved.");
    const auto mapRows = [] {
        std::string rows;
        for (int row = 1; row <= 44; ++row) rows += screenRow(row) + "\n";
        return rows;
    };
    // Taken before the reset because mapRows reads the live screen, not a copy.
    const std::string savedMap = mapRows();
    const std::vector<char> savedPlayer(reinterpret_cast<const char*>(&player),
                                        reinterpret_cast<const char*>(&player) + sizeof(Player));

    resetProgramState();
    keys.pushKeys({" ", "l"});
    // The seed differs from the first run's 5, so an equal map has to come from the save and not
    // from the same rolls made again.
    EXPECT_THROW(runGame(6), KeyScriptExhausted);  // waiting in the command loop
    EXPECT_EQ(mapRows(), savedMap);
    // Compares the whole record byte by byte, so a field that the save drops or changes shows up
    // without being named here.
    EXPECT_EQ(std::memcmp(savedPlayer.data(), &player, sizeof(Player)), 0);
    EXPECT_EQ(playerName(), "Hero");
}
