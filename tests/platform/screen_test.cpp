/*
 * Prints and draws on the 80 by 60 text grid and its 640 by 480 pixel pages, then reads cells,
 * rows, pixels and the cursor back. The tests steer shared screen state: locate places the cursor,
 * setColor picks the colours for what follows, and setWorkPage picks the page that print and
 * clearScreen act on. screenCell reads page 0 even while page 1 is the work page, so hidden
 * drawing shows up there only after copyPage. Rows and columns count from 1, but page(n).cells and
 * pixels are indexed from 0.
 */
#include "test_support.h"

class Screen : public GameTest {};

TEST_F(Screen, PrintWrapsAtColumn80AndNeverDrawsOutsideTheGrid) {
    locate(3, 78);
    // Columns 78 to 80 take a, b and c; d wraps to row 4, column 1, which leaves the cursor at
    // column 2.
    print("abcd");
    EXPECT_EQ(screenCell(3, 78).glyph, 'a');
    EXPECT_EQ(screenCell(3, 79).glyph, 'b');
    EXPECT_EQ(screenCell(3, 80).glyph, 'c');
    EXPECT_EQ(screenCell(4, 1).glyph, 'd');
    EXPECT_EQ(cursorRow(), 4);
    EXPECT_EQ(cursorColumn(), 2);

    locate(60, 79);
    print("xyz\nmore");  // row 61 does not exist: nothing is drawn there, nothing crashes
    EXPECT_EQ(screenCell(60, 79).glyph, 'x');
    EXPECT_EQ(screenCell(60, 80).glyph, 'y');
    // Clamping (0, 0) to the nearest cell would put the q at (1, 1), which must stay blank.
    locate(0, 0);
    print("q");
    locate(-5, 200);
    print("hidden");
    EXPECT_EQ(screenCell(1, 1).glyph, ' ');
}

TEST_F(Screen, LineEndGoesToColumnOneOfTheNextRow) {
    locate(10, 30);
    print("one\ntwo");
    EXPECT_EQ(screenCell(10, 30).glyph, 'o');
    EXPECT_EQ(screenCell(11, 1).glyph, 't');
}

TEST_F(Screen, NumbersPrintedDirectlyHaveALeadingSpaceUnlessNegative) {
    struct Case {
        int value;
        const char* text;
    };
    for (const Case c : {Case{0, " 0"}, Case{15, " 15"}, Case{-3, "-3"}}) {
        locate(5, 1);
        print("      ");
        locate(5, 1);
        printNumber(c.value);
        EXPECT_EQ(screenRow(5).substr(0, std::string(c.text).size()), c.text);
    }
}

TEST_F(Screen, ColoursAndClear) {
    setColor(0x112233, 0x445566);
    clearScreen();
    EXPECT_EQ(page(0).pixels[0], 0x445566u);
    EXPECT_EQ(cursorRow(), 1);
    // No locate here: the A lands in the first cell because clearScreen sent the cursor home.
    print("A");
    EXPECT_EQ(screenCell(1, 1).fg, 0x112233u);
    EXPECT_EQ(screenCell(1, 1).bg, 0x445566u);
    // The glyph is drawn in pixels too: the cell holds both colours.
    int fg = 0, bg = 0;
    // The 64 pixels are split between two counters, so a blank or a solid cell fails whatever the
    // glyph's exact shape.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) (page(0).pixels[y * 640 + x] == 0x112233u ? fg : bg)++;
    EXPECT_GT(fg, 4);
    EXPECT_GT(bg, 4);
}

TEST_F(Screen, HiddenPageIsShownOnlyWhenCopied) {
    setWorkPage(1);
    locate(1, 1);
    print("back");
    EXPECT_EQ(screenCell(1, 1).glyph, ' ');
    copyPage(1, 0);
    setWorkPage(0);
    EXPECT_EQ(screenCell(1, 1).glyph, 'b');
}

TEST_F(Screen, ReadLineEchoesErasesAndIgnoresControlKeys) {
    // Keys are queued first because readLine reads up to Enter. Backspace takes the x away, and
    // \x01 and Up add nothing.
    keys.type("Cx");
    keys.pushKeys({std::string(key::Backspace), "o", "\x01", std::string(key::Up), "n", "a", "n", "\x82",
                   std::string(key::Enter)});
    locate(55, 2);
    const std::string line = readLine("Name: ");
    EXPECT_EQ(line, "Conan\x82");
    EXPECT_EQ(screenRow(55).substr(1, 13), "Name: Conan\x82 ");
}

TEST_F(Screen, PixelBoxesAreClipped) {
    fillBox(630, 470, 700, 500, 0x00FF00);
    drawBox(-10, -10, 5, 5, 0xFF0000);
    drawLine(0, 479, 639, 479, 0x0000FF);
    EXPECT_EQ(page(0).pixels[475 * 640 + 635], 0x00FF00u);
    EXPECT_EQ(page(0).pixels[5 * 640 + 3], 0xFF0000u);
    EXPECT_EQ(page(0).pixels[479 * 640 + 100], 0x0000FFu);
}

TEST_F(Screen, TextReadBackIsUtf8) {
    locate(1, 1);
    print("\x01\xB2\xC9 A");
    // The length counts UTF-8 bytes: three characters of 3 bytes each, a space and an A make 11.
    EXPECT_EQ(screenText().substr(0, 11), "\u263A\u2593\u2554 A");
}

TEST_F(Screen, CopiedPagesStayIndependent) {
    setWorkPage(1);
    locate(1, 1);
    print("drawn");
    copyPage(1, 0);
    // Page 1 still holds what was drawn, whatever happens to page 0 afterwards.
    setWorkPage(0);
    locate(1, 1);
    print("X");
    EXPECT_EQ(page(1).cells[0].glyph, 'd');
    EXPECT_EQ(page(0).cells[0].glyph, 'X');
    EXPECT_EQ(page(0).cells[1].glyph, 'r');

    // Drawing on the copied-from page without clearing keeps its old contents.
    copyPage(0, 1);
    // Page 1 now holds "Xrawn"; the Y makes it "XrYwn" while page 0 keeps its a.
    setWorkPage(1);
    locate(1, 3);
    print("Y");
    EXPECT_EQ(std::string(1, static_cast<char>(page(1).cells[0].glyph)) + static_cast<char>(page(1).cells[2].glyph),
              "XY");
    EXPECT_EQ(page(0).cells[2].glyph, 'a');

    // Clearing the copied-from page leaves the copy alone.
    copyPage(1, 0);
    setColor(0xFFFFFF, 0x123456);
    clearScreen();
    EXPECT_EQ(page(1).pixels[0], 0x123456u);
    EXPECT_EQ(page(0).cells[2].glyph, 'Y');
    EXPECT_EQ(screenCell(1, 1).glyph, 'X');
}
