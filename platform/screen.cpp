#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <utility>

#include "platform/cp437.h"
#include "platform/font.h"

namespace {

Backend* installed = nullptr;

struct ScreenState {
    // Page n lives in buffers[slot[n]]. Copying a page to the other swaps the
    // buffers and leaves the source owing a copy, which is paid only if that
    // page is used before being cleared: every full redraw clears its page first.
    std::array<Page, 2> buffers{};
    std::array<int, 2> slot{0, 1};
    std::array<bool, 2> owesCopy{false, false};
    int work = 0;
    int visible = 0;
    int row = 1;
    int column = 1;
    std::uint32_t fg = 0xFFFFFF;
    std::uint32_t bg = 0x000000;
    bool dirty = true;  // the visible page changed since the back end last showed it
    // The page as the back end shows it, to hand on only what changed.
    Page shown{};
    bool shownKnown = false;  // false until the installed back end was given a whole page
};

ScreenState& screen() {
    static auto state = std::make_unique<ScreenState>();
    return *state;
}

Page& buffer(int index) {
    ScreenState& s = screen();
    return s.buffers[static_cast<std::size_t>(s.slot[static_cast<std::size_t>(index)])];
}

// The page as it must be now, settling a copy it still owes.
Page& settledPage(int index) {
    ScreenState& s = screen();
    const auto i = static_cast<std::size_t>(index);
    if (s.owesCopy[i]) {
        s.owesCopy[i] = false;
        buffer(index) = buffer(1 - index);
    }
    return buffer(index);
}

// Before a page changes, the other page takes the copy it is owed of it.
void settleCopyOf(int index) {
    if (screen().owesCopy[static_cast<std::size_t>(1 - index)]) settledPage(1 - index);
}

Page& workPage() {
    settleCopyOf(screen().work);
    return settledPage(screen().work);
}

// For drawing that covers the whole work page: its old contents no longer matter.
Page& overwrittenWorkPage() {
    ScreenState& s = screen();
    settleCopyOf(s.work);
    s.owesCopy[static_cast<std::size_t>(s.work)] = false;
    return buffer(s.work);
}

void fillPixels(Page& p, std::uint32_t color) {
    // wmemset stores 32-bit words with the library's vector code.
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
    std::wmemset(reinterpret_cast<wchar_t*>(p.pixels.data()), static_cast<wchar_t>(color), p.pixels.size());
}

void touch() {
    if (screen().work == screen().visible) screen().dirty = true;
}

void presentIfDirty() {
    ScreenState& s = screen();
    if (!s.dirty) return;
    s.dirty = false;
    const Page& now = settledPage(s.visible);
    std::vector<PageRegion> changed;
    if (s.shownKnown) {
        changed = changedRegions(s.shown, now);
        if (changed.empty()) return;
    } else {
        changed.push_back({0, 0, kPageWidth, kPageHeight});
        s.shownKnown = true;
    }
    // Whole text rows, so the copy's cells keep telling what its pixels show.
    for (const PageRegion& r : changed) {
        const int firstRow = r.y / 8, lastRow = (r.y + r.height - 1) / 8;
        const auto pixels = static_cast<std::size_t>(firstRow * 8 * kPageWidth);
        const auto pixelCount = static_cast<std::size_t>((lastRow - firstRow + 1) * 8 * kPageWidth);
        std::copy_n(now.pixels.begin() + pixels, pixelCount, s.shown.pixels.begin() + pixels);
        const auto cells = static_cast<std::size_t>(firstRow * kTextColumns);
        std::copy_n(now.cells.begin() + cells, (lastRow - firstRow + 1) * kTextColumns, s.shown.cells.begin() + cells);
        std::copy_n(now.pixelDrawn.begin() + firstRow, lastRow - firstRow + 1, s.shown.pixelDrawn.begin() + firstRow);
    }
    backend().present(s.shown.pixels, changed);
}

// Where a pixel row of two pages starts and ends differing, as [first, last); empty when equal.
std::pair<int, int> differingSpan(const std::uint32_t* a, const std::uint32_t* b) {
    if (std::memcmp(a, b, kPageWidth * sizeof(std::uint32_t)) == 0) return {0, 0};
    int first = 0;
    while (a[first] == b[first]) ++first;
    int last = kPageWidth;
    while (a[last - 1] == b[last - 1]) --last;
    return {first, last};
}

bool sameCell(const TextCell& a, const TextCell& b) { return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg; }

// The same for one text row of glyph cells, in pixels: a cell's eight pixel
// rows are its glyph in its colours, so cells that match show the same pixels.
std::pair<int, int> differingCells(const TextCell* a, const TextCell* b) {
    int first = 0;
    while (first < kTextColumns && sameCell(a[first], b[first])) ++first;
    if (first == kTextColumns) return {0, 0};
    int last = kTextColumns;
    while (sameCell(a[last - 1], b[last - 1])) --last;
    return {first * 8, last * 8};
}

// Eight pixels as one value, so a glyph row is computed and stored at once.
using PixelRow = std::uint32_t __attribute__((vector_size(32)));

// For each row byte of a glyph, which of its eight pixels are set.
const std::array<PixelRow, 256>& rowMasks() {
    static const std::array<PixelRow, 256> masks = [] {
        std::array<PixelRow, 256> m{};
        for (unsigned bits = 0; bits < 256; ++bits)
            for (unsigned i = 0; i < 8; ++i) m[bits][i] = (bits & (0x80u >> i)) ? 0xFFFFFFFFu : 0u;
        return m;
    }();
    return masks;
}

// Draws a run of glyphs on one text row.
void drawGlyphRun(Page& p, int row, int column, std::string_view glyphs, std::uint32_t fg, std::uint32_t bg) {
    TextCell* cell = p.cells.data() + (row - 1) * kTextColumns + (column - 1);
    for (const char ch : glyphs) *cell++ = {static_cast<std::uint8_t>(ch), fg, bg};
    const std::array<PixelRow, 256>& masks = rowMasks();
    const PixelRow background = PixelRow{} + bg, difference = PixelRow{} + (fg ^ bg);
    std::uint32_t* origin = p.pixels.data() + (row - 1) * 8 * kPageWidth + (column - 1) * 8;
    for (const char ch : glyphs) {
        const GlyphRows& rows = fontGlyph(static_cast<std::uint8_t>(ch));
        std::uint32_t* line = origin;
        for (std::size_t r = 0; r < 8; ++r, line += kPageWidth) {
            const PixelRow pixels = (difference & masks[rows[r]]) ^ background;
            std::memcpy(line, &pixels, sizeof pixels);
        }
        origin += 8;
    }
}

void plot(Page& p, int x, int y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= kPageWidth || y >= kPageHeight) return;
    p.pixels[static_cast<std::size_t>(y * kPageWidth + x)] = color;
    p.pixelDrawn[static_cast<std::size_t>(y / 8)] = true;
}

}  // namespace

Backend& backend() {
    if (installed == nullptr) std::abort();  // a programming error: no back end installed
    return *installed;
}

void installBackend(Backend* b) {
    installed = b;
    // A new back end shows nothing yet: the next present hands it the whole page.
    screen().shownKnown = false;
    screen().dirty = true;
}

void setColor(std::uint32_t fg, std::uint32_t bg) {
    screen().fg = fg & 0xFFFFFF;
    screen().bg = bg & 0xFFFFFF;
}

void clearScreen() {
    Page& p = overwrittenWorkPage();
    fillPixels(p, screen().bg);
    p.cells.fill(TextCell{' ', screen().fg, screen().bg});
    p.pixelDrawn.fill(false);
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
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            ++s.row;
            s.column = 1;
            ++i;
            continue;
        }
        if (s.column > kTextColumns) {
            ++s.row;
            s.column = 1;
        }
        // The longest run that stays on this row and holds no line end.
        const std::size_t room = static_cast<std::size_t>(kTextColumns - std::max(s.column, 1) + 1);
        std::size_t end = std::min(text.find('\n', i), text.size());
        std::size_t start = i;
        if (s.column < 1) start += std::min<std::size_t>(static_cast<std::size_t>(1 - s.column), end - i);
        end = std::min(end, start + room);
        const int firstColumn = s.column + static_cast<int>(start - i);
        if (s.row >= 1 && s.row <= kTextRows && start < end) {
            drawGlyphRun(p, s.row, firstColumn, text.substr(start, end - start), s.fg, s.bg);
        }
        s.column += static_cast<int>(end - i);
        i = end;
    }
    touch();
}

void printNumber(int value) { print(value >= 0 ? " " + std::to_string(value) : std::to_string(value)); }

void drawLine(int x1, int y1, int x2, int y2, std::uint32_t color) {
    Page& p = workPage();
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(p, x1, y1, color);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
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
    const int left = std::max(0, std::min(x1, x2)), right = std::min(kPageWidth - 1, std::max(x1, x2));
    const int top = std::max(0, std::min(y1, y2)), bottom = std::min(kPageHeight - 1, std::max(y1, y2));
    if (left > right || top > bottom) return;
    const bool wholePage = left == 0 && top == 0 && right == kPageWidth - 1 && bottom == kPageHeight - 1;
    Page& p = wholePage ? overwrittenWorkPage() : workPage();
    if (wholePage) {
        fillPixels(p, color & 0xFFFFFF);
    } else {
        for (int y = top; y <= bottom; ++y) {
            std::fill_n(p.pixels.data() + y * kPageWidth + left, right - left + 1, color & 0xFFFFFF);
        }
    }
    // Cells wholly covered now read back as blanks of that colour.
    for (int row = (top + 7) / 8; row * 8 + 7 <= bottom; ++row) {
        for (int col = (left + 7) / 8; col * 8 + 7 <= right; ++col) {
            p.cells[static_cast<std::size_t>(row * kTextColumns + col)] = {' ', color & 0xFFFFFF, color & 0xFFFFFF};
        }
    }
    // The whole page is then blank cells again; a smaller box cuts across cells.
    std::fill(p.pixelDrawn.begin() + top / 8, p.pixelDrawn.begin() + bottom / 8 + 1, !wholePage);
    touch();
}

void drawPixelRow(int x, int y, std::span<const std::uint32_t> colors) {
    if (y < 0 || y >= kPageHeight) return;
    Page& p = workPage();
    const int first = std::max(x, 0), last = std::min<int>(x + static_cast<int>(colors.size()), kPageWidth);
    if (first >= last) return;
    std::uint32_t* out = p.pixels.data() + y * kPageWidth + first;
    for (int i = first; i < last; ++i) *out++ = colors[static_cast<std::size_t>(i - x)] & 0xFFFFFF;
    p.pixelDrawn[static_cast<std::size_t>(y / 8)] = true;
    touch();
}

void setWorkPage(int index) { screen().work = index == 1 ? 1 : 0; }

void setVisiblePage(int index) {
    screen().visible = index == 1 ? 1 : 0;
    screen().dirty = true;
}

void copyPage(int from, int to) {
    ScreenState& s = screen();
    from = from == 1 ? 1 : 0;
    to = to == 1 ? 1 : 0;
    if (from == to) return;
    settledPage(from);
    std::swap(s.slot[0], s.slot[1]);
    s.owesCopy[static_cast<std::size_t>(to)] = false;
    s.owesCopy[static_cast<std::size_t>(from)] = true;
    if (to == s.visible || from == s.visible) s.dirty = true;
}

const Page& page(int index) { return settledPage(index == 1 ? 1 : 0); }

std::vector<PageRegion> changedRegions(const Page& before, const Page& after) {
    // Rows this close together go as one band: fewer hand-overs for a few more pixels.
    constexpr int kJoinGap = 8;
    std::vector<PageRegion> bands;
    int lastChangedRow = -kJoinGap - 1;
    const auto addRow = [&](int y, std::pair<int, int> span) {
        const auto [first, last] = span;
        if (first == last) return;
        if (!bands.empty() && y - lastChangedRow <= kJoinGap) {
            PageRegion& band = bands.back();
            const int right = std::max(band.x + band.width, last);
            band.x = std::min(band.x, first);
            band.width = right - band.x;
            band.height = y + 1 - band.y;
        } else {
            bands.push_back({first, y, last - first, 1});
        }
        lastChangedRow = y;
    };
    for (int row = 0; row < kTextRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (!before.pixelDrawn[r] && !after.pixelDrawn[r]) {
            const std::size_t at = r * kTextColumns;
            const std::pair<int, int> span = differingCells(before.cells.data() + at, after.cells.data() + at);
            for (int y = row * 8; y < row * 8 + 8; ++y) addRow(y, span);
            continue;
        }
        for (int y = row * 8; y < row * 8 + 8; ++y) {
            const auto at = static_cast<std::size_t>(y * kPageWidth);
            addRow(y, differingSpan(before.pixels.data() + at, after.pixels.data() + at));
        }
    }
    return bands;
}
int visiblePageIndex() { return screen().visible; }
int workPageIndex() { return screen().work; }

std::string inkey() {
    presentIfDirty();
    return backend().pollKey();
}

void waitKey() {
    presentIfDirty();
    backend().waitForKey();
}

void drainKeys() {
    while (!inkey().empty()) {}
}

std::string readKey() {
    std::string k = inkey();
    while (k.empty()) {
        waitKey();
        k = inkey();
    }
    return k;
}

void waitAnyKey() {
    waitKey();
    drainKeys();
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
                --s.row;
                s.column = kTextColumns;
            }
            const int row = s.row, column = s.column;
            print(" ");
            locate(row, column);
            continue;
        }
        // Extended keys and control characters are not text.
        if (k.size() != 1 || static_cast<unsigned char>(k[0]) < 0x20 || k[0] == 0x7F) continue;
        if (line.size() >= kLongestLine) continue;
        line += k;
        print(k);
    }
}

void endProgram(int code) { throw ProgramExit{code}; }

void resetScreen() {
    ScreenState& s = screen();
    // Field by field: a fresh ScreenState would be megabytes on the stack.
    s.slot = {0, 1};
    s.owesCopy = {false, false};
    s.work = 0;
    s.visible = 0;
    s.row = 1;
    s.column = 1;
    s.fg = 0xFFFFFF;
    s.bg = 0x000000;
    s.dirty = true;
    s.shownKnown = false;
    for (Page* p : {&s.buffers[0], &s.buffers[1], &s.shown}) {
        p->pixels.fill(0);
        p->cells.fill(TextCell{' ', 0xFFFFFF, 0});
        p->pixelDrawn.fill(false);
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
    if (n >= 1 && n <= 10) return std::string("\xFF") + static_cast<char>(58 + n);
    if (n == 11) return std::string(F11);
    if (n == 12) return std::string(F12);
    return {};
}
