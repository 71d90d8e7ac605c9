/*
 * Keeps two pages, each held both as pixels and as text cells, and gives the game text, drawing
 * and key input on them through the installed back end. Drawing goes to the work page, while the
 * back end is handed the visible one. Changes to the visible page set a dirty flag, and they are
 * shown when the program next polls or waits for a key, or sleeps. A back end must be installed
 * before any of those calls. Text rows and columns count from 1, pixels from 0.
 */
#include "shell/screen.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "shell/cp437.h"
#include "shell/font.h"

namespace {

// Borrowed and never deleted here, so whoever installs it must keep it alive while it is in use.
Backend* installed = nullptr;

// The cursor and colours are shared by both pages, so changing the work page moves neither.
struct ScreenState {
    std::array<Page, 2> pages{};
    int work = 0;
    int visible = 0;
    int row = 1;
    int column = 1;
    std::uint32_t fg = 0xFFFFFF;
    std::uint32_t bg = 0x000000;
    bool dirty = true;  // the visible page changed since the back end last showed it
};

ScreenState& screen() {
    static auto state = std::make_unique<ScreenState>();
    return *state;
}

Page& workPage() { return screen().pages[static_cast<std::size_t>(screen().work)]; }

// Drawing on a hidden page leaves the flag alone, as nothing in view has changed.
void touch() {
    if (screen().work == screen().visible) screen().dirty = true;
}

void presentIfDirty() {
    ScreenState& s = screen();
    if (!s.dirty) return;
    s.dirty = false;
    backend().present(s.pages[static_cast<std::size_t>(s.visible)]);
}

// Does no bounds check; print tests the position first. Row 2, column 3 is cell kTextColumns + 2,
// and its pixels start at x 16, y 8.
void drawGlyph(Page& p, int row, int column, std::uint8_t glyph, std::uint32_t fg, std::uint32_t bg) {
    p.cells[static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1))] = {glyph, fg, bg};
    const GlyphRows& rows = fontGlyph(glyph);
    std::uint32_t* line = p.pixels.data() + (row - 1) * 8 * kPageWidth + (column - 1) * 8;
    for (int r = 0; r < 8; ++r, line += kPageWidth) {
        const unsigned bits = rows[static_cast<std::size_t>(r)];
        // The top bit is the leftmost pixel: 0x81 lights the first and last of the eight.
        for (int i = 0; i < 8; ++i) line[i] = (bits & (0x80u >> i)) ? fg : bg;
    }
}

// Clips each pixel, so a line may run off the page.
void plot(Page& p, int x, int y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= kPageWidth || y >= kPageHeight) return;
    p.pixels[static_cast<std::size_t>(y * kPageWidth + x)] = color;
}

}  // namespace

Backend& backend() {
    if (installed == nullptr) std::abort();  // a programming error: no back end installed
    return *installed;
}

void installBackend(Backend* b) { installed = b; }

void setColor(std::uint32_t fg, std::uint32_t bg) {
    screen().fg = fg & 0xFFFFFF;
    screen().bg = bg & 0xFFFFFF;
}

void clearScreen() {
    Page& p = workPage();
    p.pixels.fill(screen().bg);
    p.cells.fill(TextCell{' ', screen().fg, screen().bg});
    screen().row = 1;
    screen().column = 1;
    touch();
}

void locate(int row, int column) {
    screen().row = row;
    screen().column = column;
}

int cursorRow() { return screen().row; }
int cursorColumn() { return screen().column; }

void print(std::string_view text) {
    ScreenState& s = screen();
    Page& p = workPage();
    for (const char ch : text) {
        if (ch == '\n') {
            ++s.row;
            s.column = 1;
            continue;
        }
        // Wrapping waits for the next character. After a full row the cursor stands one past the
        // last column, so a newline there moves down one row, not two.
        if (s.column > kTextColumns) {
            ++s.row;
            s.column = 1;
        }
        // Text off the page is dropped, but the cursor still advances; nothing scrolls.
        if (s.row >= 1 && s.row <= kTextRows && s.column >= 1) {
            drawGlyph(p, s.row, s.column, static_cast<std::uint8_t>(ch), s.fg, s.bg);
        }
        ++s.column;
    }
    touch();
}

void printNumber(int value) {
    // A space stands where the minus sign would be, so 5 and -5 take the same width.
    print(value >= 0 ? " " + std::to_string(value) : std::to_string(value));
}

void drawLine(int x1, int y1, int x2, int y2, std::uint32_t color) {
    Page& p = workPage();
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // Bresenham's method, with dy kept negative so one error term serves every direction. From
    // (0,0) to (3,1) err starts at 2, and the points are (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        plot(p, x1, y1, color);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
    touch();
}

void drawBox(int x1, int y1, int x2, int y2, std::uint32_t color) {
    drawLine(x1, y1, x2, y1, color);
    drawLine(x2, y1, x2, y2, color);
    drawLine(x2, y2, x1, y2, color);
    drawLine(x1, y2, x1, y1, color);
}

void fillBox(int x1, int y1, int x2, int y2, std::uint32_t color) {
    Page& p = workPage();
    // Corners may come in either order. A box wholly off the page ends up with left > right or top
    // > bottom and is skipped.
    const int left = std::max(0, std::min(x1, x2)), right = std::min(kPageWidth - 1, std::max(x1, x2));
    const int top = std::max(0, std::min(y1, y2)), bottom = std::min(kPageHeight - 1, std::max(y1, y2));
    if (left > right || top > bottom) return;
    for (int y = top; y <= bottom; ++y) {
        std::fill_n(p.pixels.data() + y * kPageWidth + left, right - left + 1, color & 0xFFFFFF);
    }
    // Cells wholly covered now read back as blanks of that colour.
    for (int row = (top + 7) / 8; row * 8 + 7 <= bottom; ++row) {
        // Rounds inwards to whole cells: with left 5 and right 22 only column 1, pixels 8 to 15,
        // is blanked.
        for (int col = (left + 7) / 8; col * 8 + 7 <= right; ++col) {
            p.cells[static_cast<std::size_t>(row * kTextColumns + col)] = {' ', color & 0xFFFFFF, color & 0xFFFFFF};
        }
    }
    touch();
}

// An index other than 1 means page 0, here and in the other page functions.
void setWorkPage(int index) { screen().work = index == 1 ? 1 : 0; }

void setVisiblePage(int index) {
    screen().visible = index == 1 ? 1 : 0;
    screen().dirty = true;
}

void copyPage(int from, int to) {
    ScreenState& s = screen();
    s.pages[to == 1 ? 1u : 0u] = s.pages[from == 1 ? 1u : 0u];
    if ((to == 1 ? 1 : 0) == s.visible) s.dirty = true;
}

const Page& page(int index) { return screen().pages[index == 1 ? 1u : 0u]; }
int visiblePageIndex() { return screen().visible; }
int workPageIndex() { return screen().work; }

std::string inkey() {
    // Presenting before each poll means a loop that reads keys also keeps the window current.
    presentIfDirty();
    return backend().pollKey();
}

void waitKey() {
    presentIfDirty();
    backend().waitForKey();
}

void drainKeys() {
    while (!inkey().empty()) {
    }
}

void sleepMs(int ms) {
    presentIfDirty();
    backend().sleepMs(ms);
}

double timerSeconds() { return backend().timerSeconds(); }

std::string readLine(std::string_view prompt) {
    constexpr std::size_t kLongestLine = 200;
    print(prompt);
    std::string line;
    for (;;) {
        waitKey();
        const std::string k = inkey();
        if (k.empty()) continue;
        if (k == key::Enter) return line;
        if (k == key::Backspace) {
            if (line.empty()) continue;
            line.pop_back();
            ScreenState& s = screen();
            if (s.column > 1) {
                --s.column;
            } else {
                // At column 1 the character to erase is the last one of the row above, since print
                // wrapped after it.
                --s.row;
                s.column = kTextColumns;
            }
            const int row = s.row, column = s.column;
            // The blank wipes the cell, but print steps past it, so the cursor is put back.
            print(" ");
            locate(row, column);
            continue;
        }
        // Extended keys and control characters are not text.
        if (k.size() != 1 || static_cast<unsigned char>(k[0]) < 0x20 || k[0] == 0x7F) continue;
        // Enter and Backspace are handled above, so they still work on a full line.
        if (line.size() >= kLongestLine) continue;
        line += k;
        print(k);
    }
}

void endProgram(int code) { throw ProgramExit{code}; }

void resetScreen() {
    ScreenState& s = screen();
    // Also sets dirty, so the blank page is shown at the next poll; the installed back end stays.
    s = ScreenState{};
    for (Page& p : s.pages) {
        p.pixels.fill(0);
        p.cells.fill(TextCell{' ', 0xFFFFFF, 0});
    }
}

std::string screenText(const Page& p) {
    std::string out;
    for (int row = 0; row < kTextRows; ++row) {
        std::string bytes;
        for (int col = 0; col < kTextColumns; ++col) {
            const std::uint8_t g = p.cells[static_cast<std::size_t>(row * kTextColumns + col)].glyph;
            bytes += static_cast<char>(g == 0 ? ' ' : g);
        }
        out += cp437ToUtf8(bytes);
        out += '\n';
    }
    return out;
}

std::string screenText() { return screenText(page(visiblePageIndex())); }

// Returns raw code page bytes, not UTF-8, so byte n is column n + 1; a row off the page gives an
// empty string.
std::string screenRow(int row) {
    std::string bytes;
    if (row < 1 || row > kTextRows) return bytes;
    const Page& p = page(visiblePageIndex());
    for (int col = 0; col < kTextColumns; ++col) {
        const std::uint8_t g = p.cells[static_cast<std::size_t>((row - 1) * kTextColumns + col)].glyph;
        bytes += static_cast<char>(g == 0 ? ' ' : g);
    }
    return bytes;
}

TextCell screenCell(int row, int column) {
    if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return {};
    return page(visiblePageIndex()).cells[static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1))];
}

std::string key::function(int n) {
    // F1 becomes 0xFF followed by 59, F10 0xFF followed by 68. Being two bytes long, these are
    // never taken for text by readLine.
    if (n >= 1 && n <= 10) return std::string("\xFF") + static_cast<char>(58 + n);
    if (n == 11) return F11;
    if (n == 12) return F12;
    return {};
}
