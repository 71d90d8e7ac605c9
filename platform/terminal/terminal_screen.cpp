/*
 * Turns page changes into terminal bytes while keeping a model of the terminal: its cells, cursor
 * and colours in force. resize has to come first, since update gives nothing until the page is
 * known to fit. update picks the cells to look at, works out how each should look and writes those
 * that differ, moving the cursor and changing colours on the way. The model is advanced as the
 * bytes are built, so the returned strings must reach the terminal whole and in order.
 */
#include "platform/terminal/terminal_screen.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace {

// No cell shows this: a cell that holds it is written whatever the page holds.
constexpr char32_t kUnknown = 0xFFFFFFFF;

// U+2588, a full block, becomes the three bytes E2 96 88.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Compares the page's own colours, so unchanged text is passed over without mapping colours or
// glyphs.
bool sameText(const TextCell& a, const TextCell& b) { return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg; }

// The limits must stay those of appendUtf8, as moveTo weighs rewriting cells by this count.
int utf8Bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// A move of n cells with CSI n X, where 1 is left out.
void appendMove(std::string& out, int n, char final) {
    out += "\x1B[";
    if (n != 1) appendNumber(out, n);
    out += final;
}

// Plain ASCII, so its byte count is also its width; resize cuts and centres it by that.
std::string sizeLine(int columns, int rows) {
    return "Make the terminal at least " + std::to_string(kTextColumns) + "x" + std::to_string(kTextRows) + "; it is " +
           std::to_string(columns) + "x" + std::to_string(rows) + ".";
}

}  // namespace

TerminalScreen::TerminalScreen(ColorDepth depth, BlockRules rules) : depth_(depth), rules_(std::move(rules)) {
    onScreen_.fill(Cell{kUnknown, 0, 0});
}

bool TerminalScreen::looksSame(const Cell& a, const Cell& b) {
    // A space shows only its background.
    if (a.glyph != b.glyph || a.bg != b.bg) return false;
    return a.glyph == U' ' || a.fg == b.fg;
}

// The palette search is long, so each page colour is searched once and remembered. The entries
// stay valid because the depth does not change after construction.
std::uint32_t TerminalScreen::colorOf(std::uint32_t rgb) {
    if (depth_ == ColorDepth::Direct) return rgb & 0xFFFFFF;
    const auto [at, added] = palette_.try_emplace(rgb, 0);
    if (added) at->second = terminalColor(rgb, depth_);
    return at->second;
}

TerminalScreen::Cell TerminalScreen::wantedCell(const Page& shown, int row, int column) {
    if (cellShowsDrawnPixels(shown, row, column)) {
        const BlockCell block = blockCell(shown.pixels, row, column, rules_);
        return {block.glyph, colorOf(block.fg), colorOf(block.bg)};
    }
    const TextCell& cell = shown.cells[static_cast<std::size_t>(row * kTextColumns + column)];
    // Glyph 0 becomes a real space and so gets the treatment of spaces in looksSame and setPen.
    const char32_t glyph = cell.glyph == 0 ? U' ' : cp437ToUnicode(cell.glyph);
    return {glyph, colorOf(cell.fg), colorOf(cell.bg)};
}

void TerminalScreen::setPen(std::string& out, const Cell& cell) {
    // A space leaves the foreground alone, and penFg_ keeps the colour the terminal really has.
    // The pens are 64 bits wide so that -1 differs from every colour.
    const bool fgWanted = cell.glyph != U' ' && penFg_ != cell.fg;
    const bool bgWanted = penBg_ != cell.bg;
    if (!fgWanted && !bgWanted) return;
    out += "\x1B[";
    if (fgWanted) {
        appendColorParameters(out, cell.fg, false, depth_);
        penFg_ = cell.fg;
        if (bgWanted) out += ';';
    }
    if (bgWanted) {
        appendColorParameters(out, cell.bg, true, depth_);
        penBg_ = cell.bg;
    }
    out += 'm';
}

// Tries the cheap ways first: no move, rewriting the cells between, a relative move, and last an
// absolute position. A cursor column of -1 matches no column, so it ends at the absolute one.
void TerminalScreen::moveTo(std::string& out, int row, int column) {
    if (cursorRow_ == row && cursorColumn_ == column) return;
    if (cursorRow_ == row && cursorColumn_ >= 0) {
        if (column > cursorColumn_) {
            // Writing again the few cells between costs less than a move when
            // they need no change of colour.
            const int gap = column - cursorColumn_;
            int bytes = 0;
            bool plain = true;
            for (int c = cursorColumn_; c < column && plain; ++c) {
                const Cell& cell = onScreen_[static_cast<std::size_t>(row * kTextColumns + c)];
                // A cell of unknown content cannot be rewritten, and one in other colours would
                // need a colour change.
                plain = cell.glyph != kUnknown && cell.bg == penBg_ && (cell.glyph == U' ' || cell.fg == penFg_);
                bytes += utf8Bytes(cell.glyph);
            }
            // A move by one cell takes 3 bytes, by 2 to 9 cells 4. Three ASCII cells are thus
            // rewritten for 3 bytes, while two block characters would take 6 and are jumped over.
            if (plain && bytes <= (gap == 1 ? 3 : 4)) {
                for (int c = cursorColumn_; c < column; ++c)
                    appendUtf8(out, onScreen_[static_cast<std::size_t>(row * kTextColumns + c)].glyph);
            } else {
                appendMove(out, gap, 'C');
            }
        } else {
            appendMove(out, cursorColumn_ - column, 'D');
        }
    } else if (cursorColumn_ == column && cursorRow_ >= 0 && row > cursorRow_) {
        appendMove(out, row - cursorRow_, 'B');
    } else {
        out += "\x1B[";
        appendNumber(out, top_ + row + 1);
        // Terminal positions count from 1, and a missing column means 1, so it is left out there.
        if (left_ + column > 0) {
            out += ';';
            appendNumber(out, left_ + column + 1);
        }
        out += 'H';
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void TerminalScreen::write(std::string& out, int row, int column, const Cell& cell) {
    // The move must come before the colours: the cells it may rewrite were checked against the pen
    // still in force.
    moveTo(out, row, column);
    setPen(out, cell);
    appendUtf8(out, cell.glyph);
    onScreen_[static_cast<std::size_t>(row * kTextColumns + column)] = cell;
    // Without autowrap the cursor stays put in the terminal's last column.
    cursorColumn_ = left_ + column + 1 < columns_ ? column + 1 : -1;
}

std::string TerminalScreen::resize(int columns, int rows, const Page* shown) {
    // At least 1 each, so that the centring below never works with a size of zero.
    columns_ = std::max(columns, 1);
    rows_ = std::max(rows, 1);
    fits_ = columns_ >= kTextColumns && rows_ >= kTextRows;
    onScreen_.fill(Cell{kUnknown, 0, 0});
    fromPixels_.fill(false);
    drawnRows_.fill(false);
    rowKnown_.fill(false);
    cursorRow_ = cursorColumn_ = -1;
    penFg_ = penBg_ = -1;
    // Colours are reset before clearing, because many terminals erase with the background in
    // force. This also forgets the pen, as the -1 above says.
    std::string out = "\x1B[0m\x1B[2J";
    if (!fits_) {
        std::string line = sizeLine(columns_, rows_);
        if (static_cast<int>(line.size()) > columns_) line.resize(static_cast<std::size_t>(columns_));
        // In 24 rows the line goes to row 23 / 2 + 1 = 12.
        out += "\x1B[" + std::to_string((rows_ - 1) / 2 + 1) + ";" +
               std::to_string((columns_ - static_cast<int>(line.size())) / 2 + 1) + "H" + line;
        return out;
    }
    left_ = (columns_ - kTextColumns) / 2;
    top_ = (rows_ - kTextRows) / 2;
    if (shown != nullptr) {
        constexpr PageRegion kWholePage{0, 0, kPageWidth, kPageHeight};
        // The model is blank and the margins are set by now, which update relies on to write the
        // page anew.
        out += update(*shown, {&kWholePage, 1});
    }
    return out;
}

std::string TerminalScreen::update(const Page& shown, std::span<const PageRegion> changed) {
    std::string out;
    // Changes are not recorded while the page does not fit; the resize that makes room draws the
    // whole page.
    if (!fits_) return out;
    // The cells the changed regions reach; the others show what they showed.
    std::array<bool, kTextColumns * kTextRows> touched{};
    std::array<bool, kTextRows> rowTouched{};
    for (const PageRegion& r : changed) {
        const int firstRow = std::clamp(r.y / 8, 0, kTextRows - 1);
        // The last pixel counts, not the one after it: x = 6 with width 4 covers pixels 6 to 9, so
        // columns 0 and 1. Clamping keeps a region that sticks out of the page inside the arrays.
        const int lastRow = std::clamp((r.y + r.height - 1) / 8, 0, kTextRows - 1);
        const int firstColumn = std::clamp(r.x / 8, 0, kTextColumns - 1);
        const int lastColumn = std::clamp((r.x + r.width - 1) / 8, 0, kTextColumns - 1);
        for (int row = firstRow; row <= lastRow; ++row) {
            std::fill(touched.begin() + row * kTextColumns + firstColumn,
                      touched.begin() + row * kTextColumns + lastColumn + 1, true);
            rowTouched[static_cast<std::size_t>(row)] = true;
        }
    }
    // The changed regions hold every changed cell of a row of text alone; in a
    // row with pixels drawn one by one, text may change between drawn cells
    // unseen by them, so there every cell of text is compared. A drawn cell is
    // worked out again only where its pixels changed.
    for (int row = 0; row < kTextRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        // A row that has just lost its drawn pixels is gone through once more, so that its old
        // blocks give way to text. The old flag must be read before the next line replaces it.
        const bool rowDrawn = shown.pixelDrawn[r] || drawnRows_[r];
        drawnRows_[r] = shown.pixelDrawn[r];
        // A row of text alone that no region reaches shows what it showed.
        if (!rowDrawn && !rowTouched[r] && rowKnown_[r]) continue;
        rowKnown_[r] = true;  // every cell of it is known once it has been gone through
        for (int column = 0; column < kTextColumns; ++column) {
            const auto i = static_cast<std::size_t>(row * kTextColumns + column);
            const bool known = onScreen_[i].glyph != kUnknown;
            if (!rowDrawn && !touched[i] && known) continue;
            const bool drawn = rowDrawn && cellShowsDrawnPixels(shown, row, column);
            // Unchanged pixels are enough only if the cell already shows them; one that showed
            // text before still has to be drawn.
            if (drawn && !touched[i] && fromPixels_[i]) continue;
            // lastText_ is also stored for drawn cells, so equal text proves nothing after a cell
            // was drawn: without the fromPixels_ test its block would stay when the text comes
            // back.
            if (!drawn && !fromPixels_[i] && known && sameText(shown.cells[i], lastText_[i])) continue;
            fromPixels_[i] = drawn;
            lastText_[i] = shown.cells[i];
            const Cell wanted = wantedCell(shown, row, column);
            // A new source may still look the same, such as a space with another foreground or two
            // colours that share a palette entry; then no bytes are spent.
            if (!looksSame(onScreen_[i], wanted)) write(out, row, column, wanted);
        }
    }
    return out;
}
