#pragma once
// What the terminal shows, kept cell by cell, and the bytes that bring it to
// the page: only the cells that differ, with the shortest cursor moves and
// colour changes between them. No system calls: the back end writes the bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/screen.h"
#include "platform/terminal/terminal_blocks.h"
#include "platform/terminal/terminal_colors.h"

class TerminalScreen {
public:
    TerminalScreen(ColorDepth depth, BlockRules rules);

    // The terminal has this size and shows nothing known: the bytes that clear
    // it and show the page centred (or, with none yet, nothing), or the line
    // that asks for a larger terminal.
    std::string resize(int columns, int rows, const Page* shown);
    // The bytes that bring the terminal from what it shows to the page, of
    // which only the changed regions differ from the last.
    std::string update(const Page& shown, std::span<const PageRegion> changed);
    bool fits() const { return fits_; }

private:
    struct Cell {
        char32_t glyph;
        std::uint32_t fg;  // as terminalColor gives them
        std::uint32_t bg;
    };

    Cell wantedCell(const Page& shown, int row, int column);
    std::uint32_t colorOf(std::uint32_t rgb);
    void write(std::string& out, int row, int column, const Cell& cell);
    void moveTo(std::string& out, int row, int column);
    void setPen(std::string& out, const Cell& cell);
    static bool looksSame(const Cell& a, const Cell& b);

    ColorDepth depth_;
    BlockRules rules_;
    int columns_ = 80;
    int rows_ = 24;
    bool fits_ = false;
    int left_ = 0;  // where the page's first column and row are, 0-based
    int top_ = 0;
    std::array<Cell, kTextColumns * kTextRows> onScreen_{};
    // Which cells were last worked out from their pixels: only those may be
    // passed over while their pixels stay the same.
    std::array<bool, kTextColumns * kTextRows> fromPixels_{};
    // The text each other cell was last worked out from: the same text shows the same.
    std::array<TextCell, kTextColumns * kTextRows> lastText_{};
    // The rows that had pixels drawn one by one at the last update.
    std::array<bool, kTextRows> drawnRows_{};
    // The rows whose every cell shows something known.
    std::array<bool, kTextRows> rowKnown_{};
    // The cursor and the colours in force, in page cells; -1 where not known.
    int cursorRow_ = -1;
    int cursorColumn_ = -1;
    std::int64_t penFg_ = -1;
    std::int64_t penBg_ = -1;
    std::unordered_map<std::uint32_t, std::uint32_t> palette_;
};
