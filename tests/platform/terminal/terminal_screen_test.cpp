#include "platform/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal/terminal_blocks.h"
#include "platform/terminal/terminal_colors.h"
#include "test_support.h"
#include "tools/key_script.h"
#include "tools/terminal_emulator.h"

namespace {

constexpr std::uint32_t kFloorSquare = 0x808069, kItemSquare = 0xFFFF00, kPlayerSquare = 0x00FF00;
constexpr PageRegion kMiniMap{517, 355, 86, 86};

BlockRules miniMapRules() { return {kMiniMap, {kPlayerSquare, kItemSquare, kFloorSquare}}; }

// The headless game, every page it shows also written to an emulated terminal.
class InTerminal : public HeadlessBackend {
public:
    InTerminal(int columns, int rows, ColorDepth depth = ColorDepth::Direct)
        : screen(depth, miniMapRules()), terminal(columns, rows) {
        terminal.feed(screen.resize(columns, rows, nullptr));
    }
    void presentPage(const Page& shown, std::span<const PageRegion> changed) override {
        const std::string bytes = screen.update(shown, changed);
        written += bytes.size();
        terminal.feed(bytes);
    }
    bool showsCells() const override { return true; }

    TerminalScreen screen;
    TerminalEmulator terminal;
    std::size_t written = 0;
};

class TerminalScreenTest : public GameTest {
protected:
    void play(InTerminal& t, std::string_view script) {
        installBackend(&t);
        t.pushKeys(parseKeyScript(script).keys);
        EXPECT_THROW(runGame(7), KeyScriptExhausted);
    }

    // Every cell of the visible page shows in the terminal at (top, left) on:
    // its character in its colours, or for a cell drawn by pixels a block.
    static void expectShowsPage(const InTerminal& t, int top, int left) {
        const Page& p = page(visiblePageIndex());
        int wrong = 0;
        for (int row = 0; row < kTextRows; ++row) {
            for (int column = 0; column < kTextColumns; ++column) {
                const EmulatedCell& shown = t.terminal.at(top + row, left + column);
                if (cellShowsDrawnPixels(p, row, column)) {
                    const BlockCell b = blockCell(p.pixels, row, column, miniMapRules());
                    wrong += shown.glyph != b.glyph || shown.bg != b.bg || (b.glyph != U' ' && shown.fg != b.fg);
                    continue;
                }
                const TextCell& cell = p.cells[static_cast<std::size_t>(row * kTextColumns + column)];
                const char32_t glyph = cell.glyph == 0 ? U' ' : cp437ToUnicode(cell.glyph);
                const bool same = shown.glyph == glyph && shown.bg == cell.bg && (glyph == U' ' || shown.fg == cell.fg);
                if (!same && wrong++ < 5) ADD_FAILURE() << "cell at row " << row + 1 << ", column " << column + 1;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(t.terminal.unknown(), 0);
    }
};

// Screen after screen of a game, each written only where it changed, leaves
// the terminal showing exactly the page, centred in a larger terminal.
TEST_F(TerminalScreenTest, AGameShowsCellForCellWhereverItGoes) {
    const std::string_view scripts[] = {
        "",                                                          // the title
        "Space",                                                     // the menu
        "Space n",                                                   // a new character
        "Space n Enter \"Hero\" Enter Right Right Down Left Up Up",  // a walk
        "Space n Enter \"Hero\" Enter Right i",                      // the inventory
        "Space n Enter \"Hero\" Enter Right i Esc x",                // the full map
        "Space n Enter \"Hero\" Enter Right i Esc x Space Down",     // back on the map
    };
    for (const std::string_view script : scripts) {
        SCOPED_TRACE(std::string(script));
        resetProgramState();
        InTerminal t(100, 70);
        play(t, script);
        expectShowsPage(t, 5, 10);
    }
}

// A step of the hero writes the few cells it changes, not a screen.
TEST_F(TerminalScreenTest, AStepWritesOnlyWhatChanged) {
    InTerminal t(80, 60);
    play(t, "Space n Enter \"Hero\" Enter Right Left");
    const std::size_t before = t.written;
    resetProgramState();
    InTerminal again(80, 60);
    play(again, "Space n Enter \"Hero\" Enter Right Left Right Left Right Left Right Left Right Left");
    EXPECT_LT((again.written - before) / 8, 1000u);  // a whole screen is some 20,000
    expectShowsPage(again, 0, 0);
}

// Too small a terminal shows one line with its size, centred; large enough
// again, it shows the page again.
TEST_F(TerminalScreenTest, ATooSmallTerminalAsksForMoreAndResumes) {
    InTerminal t(80, 60);
    play(t, "Space n");
    TerminalEmulator small(80, 24);
    const Page& shown = page(visiblePageIndex());
    small.feed(t.screen.resize(80, 24, &shown));
    EXPECT_FALSE(t.screen.fits());
    const std::string line = "Make the terminal at least 80x60; it is 80x24.";
    std::string row;
    for (int column = 0; column < 80; ++column) row += static_cast<char>(small.at(11, column).glyph);
    EXPECT_EQ(row, std::string(17, ' ') + line + std::string(80 - 17 - line.size(), ' '));
    EXPECT_EQ(t.screen.update(shown, {}), "");  // nothing is written meanwhile

    t.terminal.feed(t.screen.resize(80, 60, &shown));
    EXPECT_TRUE(t.screen.fits());
    expectShowsPage(t, 0, 0);
}

TEST_F(TerminalScreenTest, WithoutDirectColourTheNearestOfThePaletteIsWritten) {
    for (const ColorDepth depth : {ColorDepth::Palette256, ColorDepth::Palette16}) {
        resetProgramState();
        InTerminal t(80, 60, depth);
        play(t, "Space");
        const TextCell title = screenCell(2, 40);  // the red title
        ASSERT_NE(title.glyph, ' ');
        const EmulatedCell& shown = t.terminal.at(1, 39);
        EXPECT_EQ(shown.fg, terminalColor(title.fg, depth));
        EXPECT_EQ(t.terminal.unknown(), 0);
    }
}

TEST(TerminalColors, DepthAndNearestColours) {
    EXPECT_EQ(colorDepthOf("truecolor", 8, false), ColorDepth::Direct);
    EXPECT_EQ(colorDepthOf("24bit", -1, false), ColorDepth::Direct);
    EXPECT_EQ(colorDepthOf(nullptr, 256, true), ColorDepth::Direct);
    EXPECT_EQ(colorDepthOf("", 256, false), ColorDepth::Palette256);
    EXPECT_EQ(colorDepthOf(nullptr, 8, false), ColorDepth::Palette16);
    EXPECT_EQ(colorDepthOf(nullptr, -1, false), ColorDepth::Palette16);
    EXPECT_EQ(nearest256(0x000000), 16);
    EXPECT_EQ(nearest256(0xFFFFFF), 231);
    EXPECT_EQ(nearest256(0xFF8000), 208);
    EXPECT_EQ(nearest256(0x808080), 244);
    EXPECT_EQ(nearest16(0xFFFF00), 11);
    EXPECT_EQ(nearest16(0x00FF00), 10);
    EXPECT_EQ(nearest16(0x120A8F), 4);
}

class Blocks : public ::testing::Test {
protected:
    void fill(int x, int y, int w, int h, std::uint32_t color) {
        for (int v = y; v < y + h; ++v)
            for (int u = x; u < x + w; ++u) (*pixels)[static_cast<std::size_t>(v * kPageWidth + u)] = color;
    }
    std::unique_ptr<PagePixels> pixels = std::make_unique<PagePixels>();
};

TEST_F(Blocks, QuadrantsTakeTheCellsTwoColours) {
    fill(0, 0, 4, 8, 0xFF0000);  // left half red, right half black
    BlockCell b = blockCell(*pixels, 0, 0, {});
    EXPECT_EQ(b.glyph, U'\u258C');
    EXPECT_EQ(b.fg, 0xFF0000u);
    EXPECT_EQ(b.bg, 0u);

    fill(8, 0, 8, 8, 0x0000FF);  // one colour: a space on it
    b = blockCell(*pixels, 0, 1, {});
    EXPECT_EQ(b.glyph, U' ');
    EXPECT_EQ(b.bg, 0x0000FFu);

    // Three colours: the two kept are those that lose the least, and the third
    // shows as the nearer of them.
    fill(16, 0, 8, 8, 0x000000);
    fill(16, 0, 4, 4, 0xFFFFFF);
    fill(20, 0, 4, 4, 0xF0F0F0);
    fill(16, 4, 4, 4, 0xFFFFFF);
    b = blockCell(*pixels, 0, 2, {});
    EXPECT_EQ(b.glyph, U'\u259B');
    EXPECT_EQ(b.fg, 0xFFFFFFu);
    EXPECT_EQ(b.bg, 0x000000u);
}

// On the mini-map one pixel of an item or the player outweighs the floor
// around it; elsewhere a quadrant is what most of its pixels are.
TEST_F(Blocks, OnTheMiniMapWhatAPlayerLooksForComesFirst) {
    const int row = 46, column = 66;  // inside the mini-map's box
    fill(column * 8, row * 8, 8, 8, kFloorSquare);
    (*pixels)[static_cast<std::size_t>((row * 8 + 1) * kPageWidth + column * 8 + 1)] = kItemSquare;
    (*pixels)[static_cast<std::size_t>((row * 8 + 6) * kPageWidth + column * 8 + 6)] = kPlayerSquare;
    const BlockCell b = blockCell(*pixels, row, column, miniMapRules());
    EXPECT_EQ(b.glyph, U'\u2597');  // the player's quadrant, the rest the item's
    EXPECT_EQ(b.fg, kPlayerSquare);
    EXPECT_EQ(b.bg, kItemSquare);

    BlockRules elsewhere = miniMapRules();
    elsewhere.packed = {0, 0, 8, 8};
    const BlockCell plain = blockCell(*pixels, row, column, elsewhere);
    EXPECT_EQ(plain.glyph, U' ');
    EXPECT_EQ(plain.bg, kFloorSquare);
}

}  // namespace
