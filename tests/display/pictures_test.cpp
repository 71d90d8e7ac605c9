/*
 * Checks the title, death and victory pictures cell by cell, and then the rules for when a game
 * ends. A picture is a string of rows, each ended by the character 1, in which X is transparent;
 * drawPicture places it from column 2 on a cleared background. expectPicture works out the same
 * layout on its own from the picture's text and compares it with the screen. The GameEnd tests run
 * the functions that leave the program through exitCodeOf, which gives the exit code, or -1 when
 * the function simply returns.
 */
#include "display/pictures.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/item_catalog.h"
#include "character/game_end.h"
#include "display/end_pictures.h"
#include "display/messages.h"
#include "display/title_picture.h"
#include "state/records.h"
#include "state/save_files.h"
#include "test_support.h"
#include "tools/scratch_directory.h"

namespace {

class Pictures : public GameTest {};

// Turns a text cell, counted from 1, into a pixel: the leftmost one, on the fourth line of its 8
// by 8 block. It reads the visible page, so a picture left on a hidden page would not pass.
std::uint32_t pixelAt(int row, int column) {
    const Page& p = page(visiblePageIndex());
    return p.pixels[static_cast<std::size_t>(((row - 1) * 8 + 3) * kPageWidth + (column - 1) * 8)];
}

std::uint32_t testColour(std::uint8_t glyph) { return glyph == 'a' ? 0x0000AA : 0x00BB00; }

// Whatever was on the screen before must not show through a picture's transparent cells.
void fillScreenWithOtherText() {
    setColor(0xFFFFFF, 0x123456);
    clearScreen();
    for (int row = 1; row <= kTextRows; ++row) {
        locate(row, 1);
        print(std::string(kTextColumns, '#'));
    }
}

// narrowest and widest bound each row's length in the text, which may be more than the screen can
// show. lastDrawnColumn is the rightmost column where a visible glyph may stand.
struct PictureShape {
    std::string_view text;
    int firstRow;
    std::uint32_t background;
    std::size_t narrowest, widest;  // characters per row
    int lastDrawnColumn;
    std::vector<int> textRows;  // rows the screen writes its own lines on
};

// Every cell of the screen: the picture's glyph in its class colour, or the
// cleared background where the picture is transparent or ends.
template <typename Colour>
void expectPicture(const PictureShape& shape, Colour expectedColour) {
    std::vector<std::string_view> rows;
    for (std::string_view rest = shape.text; !rest.empty();) {
        // Splitting on the end marker keeps empty rows, which matter because each one moves the
        // rest of the picture down a line.
        const std::size_t end = rest.find('\x01');
        ASSERT_NE(end, std::string_view::npos) << "the last row is ended too";
        rows.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    for (const std::string_view row : rows) {
        ASSERT_GE(row.size(), shape.narrowest);
        ASSERT_LE(row.size(), shape.widest);
    }
    int drawn = 0;
    for (int row = 1; row <= kTextRows; ++row) {
        // Rows with the screen's own text are skipped whole, so callers check those rows
        // themselves.
        if (std::ranges::find(shape.textRows, row) != shape.textRows.end()) continue;
        for (int column = 1; column <= kTextColumns; ++column) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            const TextCell cell = screenCell(row, column);
            ASSERT_EQ(cell.bg, shape.background);
            // Index 0 of a picture row belongs in column 2. Cells outside the picture are treated
            // like an X, so column 1, the rows above and the rows below must all be plain
            // background.
            const int r = row - shape.firstRow, c = column - 2;
            const bool inRow = r >= 0 && r < static_cast<int>(rows.size()) && c >= 0 &&
                               c < static_cast<int>(rows[static_cast<std::size_t>(r)].size());
            const char ch = inRow ? rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] : 'X';
            // The text cell alone could look blank while stray pixels remain, so one pixel is
            // compared as well.
            if (ch == 'X') {
                ASSERT_EQ(cell.glyph, ' ');
                ASSERT_EQ(pixelAt(row, column), shape.background);
                continue;
            }
            // Characters past column 80 are never reached by this loop. Victory rows may be up to
            // 86 long, and what lies beyond column 72 on the screen must be transparent.
            ASSERT_LE(column, shape.lastDrawnColumn);
            const auto glyph = static_cast<std::uint8_t>(ch);
            ASSERT_EQ(cell.glyph, glyph);
            ASSERT_EQ(cell.fg, expectedColour(glyph));
            ++drawn;
        }
    }
    // Guards against a text made almost wholly of X, which would pass the cell checks. Ten rows of
    // 78 characters would need more than 260 glyphs.
    EXPECT_GT(drawn, static_cast<int>(rows.size() * shape.narrowest / 3)) << "a picture, not an empty frame";
}

}  // namespace

TEST_F(Pictures, PictureLoopStartsEveryRowInColumnTwo) {
    // The text has three rows, the middle one empty, so c lands on row 5 behind two transparent
    // cells, in column 4.
    drawPicture("aXb\x01\x01XXc\x01", 3, 0x123456, 0x202020, testColour);
    EXPECT_EQ(screenCell(3, 2).glyph, 'a');
    EXPECT_EQ(screenCell(3, 2).fg, 0x0000AAu);
    EXPECT_EQ(screenCell(3, 2).bg, 0x202020u);
    EXPECT_EQ(screenCell(3, 3).glyph, ' ');  // transparent
    EXPECT_EQ(screenCell(3, 4).glyph, 'b');
    EXPECT_EQ(screenCell(3, 4).fg, 0x00BB00u);
    EXPECT_EQ(screenCell(5, 4).glyph, 'c');  // an empty row still ends a row
    // screenText joins rows of 80 characters with a newline, 81 per row. Two full rows and one
    // blank come before column 2 of row 3, so nothing is drawn ahead of the a.
    EXPECT_EQ(screenText().find_first_not_of(" \n"), static_cast<std::size_t>(2 * 81 + 1));
    EXPECT_EQ(pixelAt(60, 80), 0x202020u);
}

TEST_F(Pictures, NothingIsDrawnBeyondTheLastColumn) {
    // After 78 transparent cells "a" lands in column 80 and "b" would be in column 81.
    drawPicture(std::string(78, 'X') + "ab\x01", 10, 0x123456, 0x202020, testColour);
    EXPECT_EQ(screenCell(10, 80).glyph, 'a');
    EXPECT_EQ(screenText().find('b'), std::string::npos);
}

TEST_F(Pictures, TitlePicture) {
    fillScreenWithOtherText();
    drawTitlePicture();
    // Each glyph stands for a colour class; one that is not named takes the last colour.
    expectPicture({titlePictureText(), 12, kTitleBackground, 77, 77, 80, {5, 52}}, [](std::uint8_t glyph) {
        return glyph == 0xAE ? 0xFFD700u : glyph == 0xA9 ? 0xFFFFE0u : glyph == 'Q' ? 0xFF6347u : 0x00C957u;
    });

    // Index 35 is column 36. The nine letters centre at 35.5 and the 37 of the lower line at 21.5,
    // which become columns 36 and 22.
    EXPECT_EQ(screenRow(5).substr(35, 9), "Gravemire");
    EXPECT_EQ(screenCell(5, 36).fg, 0xFF0000u);
    EXPECT_EQ(screenRow(52).substr(21, 37), "The Search for the Crown of Ostrevane");
    EXPECT_EQ(screenCell(52, 22).fg, 0xFFD700u);
}

TEST_F(Pictures, DeathScreenSummarisesTheGame) {
    // The blanks around the name must go: the two in front of Hero in the expected line are the
    // line's own margin.
    setPlayerName("  Hero ");
    level.levelNumber = 7;
    player.totalExperience = 1234;
    fillScreenWithOtherText();
    drawDeathScreen();
    expectPicture({deathPictureText(), 2, 0x292421, 78, 78, 80, {57}}, [](std::uint8_t glyph) {
        return glyph == 'C'                    ? 0x2F4F4Fu
               : glyph == 'J'                  ? 0x808069u
               : glyph == '.' || glyph == '\'' ? 0x808A87u
                                               : 0x696969u;
    });

    const std::string summary = "  Hero perished on level 7 with 1234 total XP.  ";
    // Ties the literal to the 48 used below. Centred, the line starts at (80 - 48) / 2 = 16.
    ASSERT_EQ(summary.size(), 48u);
    EXPECT_EQ(screenRow(57).substr(15, 48), summary);  // from column 16
    EXPECT_EQ(screenCell(57, 16).fg, 0xFFFFFFu);
    EXPECT_EQ(screenCell(57, 16).bg, 0x292421u);
}

TEST_F(Pictures, VictoryScreenHailsTheKing) {
    // The name is padded here too, so a missing trim would leave gaps inside the greeting.
    // Trimming the whole row below removes only the blanks at its ends.
    setPlayerName(" Hero  ");
    fillScreenWithOtherText();
    drawVictoryScreen();
    expectPicture({victoryPictureText(), 2, 0x000000, 77, 86, 72, {55, 57}}, [](std::uint8_t glyph) {
        switch (glyph) {
            case ',':
            case ';': return 0xA020F0u;
            case '*': return 0xFF8C00u;
            case '7': return 0xFFDAB9u;
            case 'J': return 0xC77826u;
            case 'W': return 0xBC8F8Fu;
            case '5': return 0xD2B48Cu;
            case '#': return 0xFFFAFAu;
            default: return 0xFFD700u;
        }
    });
    EXPECT_EQ(trimSpaces(screenRow(55)), "All Hail King Hero!");
    EXPECT_EQ(trimSpaces(screenRow(57)), "Long Live the King!");
    EXPECT_EQ(screenCell(57, 31).fg, 0xFFFFFFu);
}

namespace {

class GameEnd : public Pictures {
protected:
    // Starts with all the quest items found, so that escapeCheck can succeed and a test takes away
    // what it needs. found is a pointer to a member of player, hence the .* access.
    void SetUp() override {
        Pictures::SetUp();
        setPlayerName("Hero");
        level.levelNumber = 1;
        for (const auto& q : catalog::kQuestItems) player.*q.found = 1;
    }
    // The save files are opened by bare name and then show up in dir.entries(), so the tests work
    // inside this scratch directory.
    ScratchDirectory dir;
};

}  // namespace

TEST_F(GameEnd, DeathComesOnlyAtZeroHitPointsOrBelow) {
    struct Case {
        std::int32_t hitPoints;
        bool dies;
    };
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an
    // int. With the largest value it checks that the test for death holds at both ends of the
    // range.
    for (const Case c :
         {Case{1, false}, Case{2147483647, false}, Case{0, true}, Case{-5, true}, Case{-2147483647 - 1, true}}) {
        SCOPED_TRACE(c.hitPoints);
        resetScreen();
        // Assigning to the same object empties the script without changing which backend is
        // installed. It is needed because the key of the previous case is still unread.
        keys = HeadlessBackend{};
        player.hitPoints = c.hitPoints;
        keys.pushKey("x");
        EXPECT_EQ(exitCodeOf(playerDies), c.dies ? 0 : -1);
        EXPECT_EQ(screenText().find("perished") != std::string::npos, c.dies);
        // The key that ends the wait is never read.
        EXPECT_EQ(keys.pendingKeys(), 1u);
    }
}

// A player tapping through a fight has keys queued when the picture comes, and
// taps once more before taking it in: only a key after its first half second ends the game.
TEST_F(GameEnd, EndingPicturesHeedOnlyKeysPressedAfterTheirFirstHalfSecond) {
    struct Ending {
        const char* name;
        void (*end)();
        std::string_view shows;
    };
    const Ending endings[] = {{"death", playerDies, "perished on level 1"},
                              {"victory", escapeCheck, "All Hail King Hero!"}};
    // Needed for playerDies to act at all; the victory ending relies on the quest items from SetUp
    // instead.
    player.hitPoints = 0;
    for (const Ending& e : endings) {
        for (const bool laterKey : {false, true}) {
            SCOPED_TRACE(::testing::Message() << e.name << (laterKey ? ", a key after the half second" : ""));
            resetScreen();
            keys = HeadlessBackend{};
            const long long shown = 1000;
            // Moves the scripted clock on to 1000, so that some keys can be pressed before the
            // picture is shown.
            keys.sleepMs(static_cast<int>(shown));
            for (int tap = 0; tap < 3; ++tap) keys.pressAt(shown - 100, key::Left);
            keys.pressAt(shown + 250, key::Left);
            keys.pressAt(shown + 490, " ");
            if (laterKey) keys.pressAt(shown + 600, key::Left);
            if (laterKey) {
                EXPECT_EQ(exitCodeOf(e.end), 0);
                EXPECT_EQ(keys.pendingKeys(), 1u) << "the key that ends the wait is left unread";
                // The clock has reached 1600, so the wait ended with the late key and not with the
                // half second running out.
                EXPECT_EQ(keys.clockMs(), shown + 600);
            } else {
                EXPECT_THROW(e.end(), KeyScriptExhausted) << "the picture still waits";
                // All five early taps were used up, so none is left to be taken for the answer to
                // the picture.
                EXPECT_EQ(keys.pendingKeys(), 0u);
            }
            EXPECT_NE(screenText().find(e.shows), std::string::npos);
        }
    }
}

TEST_F(GameEnd, DeathLeavesTheSaveFilesAsTheyWere) {
    { std::ofstream(kLevelSaveFile, std::ios::binary) << "old level"; }
    { std::ofstream(kPlayerSaveFile, std::ios::binary) << "old player"; }
    player.hitPoints = 0;
    keys.pushKey(key::Close);  // closing the window at the picture ends the game as a key does
    EXPECT_EQ(exitCodeOf(playerDies), 0);
    EXPECT_EQ(fileText(kLevelSaveFile), "old level");
    EXPECT_EQ(fileText(kPlayerSaveFile), "old player");
    // Comparing the whole directory also shows that no further file was made.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{kLevelSaveFile, kPlayerSaveFile}));
}

TEST_F(GameEnd, OnlyAllSixQuestItemsOpenTheWayOut) {
    keys.pushKey(" ");
    // An exit code of 0 means that escapeCheck ended the program after the victory picture.
    EXPECT_EQ(exitCodeOf(escapeCheck), 0);
    EXPECT_NE(screenText().find("All Hail King Hero!"), std::string::npos);
    EXPECT_TRUE(dir.entries().empty()) << "escaping saves nothing";

    // Each round restores the full set before taking one item away, so exactly one is missing and
    // each of them is shown to be required.
    for (const auto& missing : catalog::kQuestItems) {
        SCOPED_TRACE(missing.label);
        for (const auto& q : catalog::kQuestItems) player.*q.found = 1;
        player.*missing.found = 0;
        // Without this, the line left by the previous round would satisfy the check even if
        // nothing were posted.
        clearMessageHistory();
        EXPECT_EQ(exitCodeOf(escapeCheck), -1);
        EXPECT_EQ(messageHistory()[0], "The way is magically barred.");
    }
}
