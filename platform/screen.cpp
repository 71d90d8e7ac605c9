#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/cp437.h"
#include "platform/font.h"
#include "platform/input_tap.h"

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
    // The page as the back end shows it, to hand on only what changed (its
    // pixels are copied from the visible page, never painted from its cells).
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

// What painted holds for a cell whose pixels were drawn one by one: they are
// the cell's own, whatever its text says, until text is put there again.
constexpr TextCell kDrawnPixels{0, 0x1000000, 0};
// ... and for a cell that must be painted from its text, whatever its pixels hold.
constexpr TextCell kStalePixels{0, 0x2000000, 0};

// Without a branch for each field: every cell of a page is compared each time it is painted.
bool sameCell(const TextCell& a, const TextCell& b) {
    return ((a.glyph ^ b.glyph) | (a.fg ^ b.fg) | (a.bg ^ b.bg)) == 0;
}

std::size_t cellIndex(int row, int column) { return static_cast<std::size_t>(row * kTextColumns + column); }

// Four pixels as one value, the width of the vector registers every x86-64
// has, so half a glyph row is computed and stored at once.
using PixelQuad = std::uint32_t __attribute__((vector_size(16)));

// For each half row of a glyph (four bits), which of its four pixels are set.
constexpr std::array<PixelQuad, 16> kQuadMasks = [] {
    std::array<PixelQuad, 16> m{};
    const auto set = [](unsigned bits, unsigned bit) { return (bits & bit) != 0 ? 0xFFFFFFFFu : 0u; };
    for (unsigned bits = 0; bits < 16; ++bits)
        m[bits] = PixelQuad{set(bits, 8), set(bits, 4), set(bits, 2), set(bits, 1)};
    return m;
}();

// Paints the cells of a text row (0-based) from column first to last whose
// pixels do not yet show their text.
void paintRow(Page& p, int row, int first, int last) {
    // Neighbouring cells mostly share their colours: spreading a colour over a
    // vector costs more than a glyph row, so it is done only when they change.
    std::uint32_t fg = 0, bg = 0;
    PixelQuad background{}, difference{};  // those of black on black
    for (int column = first; column <= last; ++column) {
        const std::size_t i = cellIndex(row, column);
        const TextCell cell = p.cells[i];
        if (sameCell(p.painted[i], cell)) continue;
        if (sameCell(p.painted[i], kDrawnPixels)) continue;
        p.painted[i] = cell;
        if (cell.fg != fg || cell.bg != bg) {
            fg = cell.fg;
            bg = cell.bg;
            background = PixelQuad{} + bg;
            difference = PixelQuad{} + (fg ^ bg);
        }
        const GlyphRows& rows = fontGlyph(cell.glyph);
        std::uint32_t* line = p.pixels.data() + row * 8 * kPageWidth + column * 8;
        for (std::size_t r = 0; r < 8; ++r, line += kPageWidth) {
            const PixelQuad left = (difference & kQuadMasks[rows[r] >> 4]) ^ background;
            const PixelQuad right = (difference & kQuadMasks[rows[r] & 15]) ^ background;
            std::memcpy(line, &left, sizeof left);
            std::memcpy(line + 4, &right, sizeof right);
        }
    }
}

// The cells under the pixels from (left, top) to (right, bottom), inclusive
// and on the page, before pixels are drawn over them.
void paintCellsUnder(Page& p, int left, int top, int right, int bottom) {
    for (int row = top / 8; row <= bottom / 8; ++row) paintRow(p, row, left / 8, right / 8);
}

void paintPage(Page& p) {
    for (int row = 0; row < kTextRows; ++row) paintRow(p, row, 0, kTextColumns - 1);
}

// Text is about to go into these cells (0-based): pixels drawn there one by
// one no longer count.
void forgetDrawnPixels(Page& p, int row, int first, int last) {
    if (!p.pixelDrawn[static_cast<std::size_t>(row)]) return;
    for (int column = first; column <= last; ++column) {
        TextCell& shows = p.painted[cellIndex(row, column)];
        if (sameCell(shows, kDrawnPixels)) shows = kStalePixels;
    }
}

// A page that now reads as cells of one kind, and no pixel drawing.
void fillCells(Page& p, const TextCell& cell) {
    for (int row = 0; row < kTextRows; ++row) forgetDrawnPixels(p, row, 0, kTextColumns - 1);
    // One row, then copies of it: a copy of bytes runs wider than a store a cell.
    std::fill_n(p.cells.begin(), kTextColumns, cell);
    for (std::size_t at = kTextColumns; at < p.cells.size(); at += kTextColumns)
        std::memcpy(&p.cells[at], &p.cells[0], kTextColumns * sizeof(TextCell));
    p.pixelDrawn.fill(false);
}

// Makes one page show what the other shows. The cells are enough where
// neither page has pixels drawn one by one: the pixels follow from them.
void copyContents(const Page& from, Page& to) {
    to.cells = from.cells;
    const auto drawnInEither = [&](std::size_t i) {
        return sameCell(from.painted[i], kDrawnPixels) || sameCell(to.painted[i], kDrawnPixels);
    };
    for (int row = 0; row < kTextRows; ++row) {
        if (!from.pixelDrawn[static_cast<std::size_t>(row)] && !to.pixelDrawn[static_cast<std::size_t>(row)]) continue;
        // A run of such cells at a time: the maps are squares of them side by side.
        for (int first = 0; first < kTextColumns;) {
            if (!drawnInEither(cellIndex(row, first))) {
                ++first;
                continue;
            }
            int last = first;
            while (last < kTextColumns && drawnInEither(cellIndex(row, last))) {
                to.painted[cellIndex(row, last)] = from.painted[cellIndex(row, last)];
                ++last;
            }
            for (int y = row * 8; y < row * 8 + 8; ++y) {
                const auto at = static_cast<std::size_t>(y * kPageWidth + first * 8);
                std::copy_n(from.pixels.begin() + at, (last - first) * 8, to.pixels.begin() + at);
            }
            first = last;
        }
    }
    to.pixelDrawn = from.pixelDrawn;
}

// The page as it must be now, settling a copy it still owes.
Page& settledPage(int index) {
    ScreenState& s = screen();
    const auto i = static_cast<std::size_t>(index);
    if (s.owesCopy[i]) {
        s.owesCopy[i] = false;
        copyContents(buffer(1 - index), buffer(index));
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

// The page with every pixel showing what it must.
Page& paintedPage(int index) {
    Page& p = settledPage(index);
    paintPage(p);
    return p;
}

void touch() {
    if (screen().work == screen().visible) screen().dirty = true;
}

// changedRegions, where byDrawnCells also trusts both pages' painted marks:
// in rows with pixels drawn one by one, only the cells marked so are compared
// pixel by pixel, the others by their text.
std::vector<PageRegion> differingBands(const Page& before, const Page& after, bool byDrawnCells);

bool sameCellsInDrawnRows(const Page& a, const Page& b) {
    for (int row = 0; row < kTextRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (!a.pixelDrawn[r] && !b.pixelDrawn[r]) continue;
        const TextCell* x = a.cells.data() + r * kTextColumns;
        const TextCell* y = b.cells.data() + r * kTextColumns;
        if (std::memcmp(x, y, kTextColumns * sizeof(TextCell)) == 0) continue;  // equal bytes, equal cells
        for (int column = 0; column < kTextColumns; ++column)
            if (!sameCell(x[column], y[column])) return false;
    }
    return true;
}

void presentIfDirty() {
    ScreenState& s = screen();
    if (!s.dirty) return;
    s.dirty = false;
    if (!backend().showsPages()) return;
    // Painting every glyph is most of a present's work, and a back end of cells has no use for it.
    const bool cellsOnly = backend().showsCells();
    const Page& now = cellsOnly ? settledPage(s.visible) : paintedPage(s.visible);
    std::vector<PageRegion> changed;
    if (s.shownKnown) {
        // The shown page keeps the visible page's painted marks, so only the
        // cells with pixels drawn one by one need their pixels compared.
        changed = differingBands(s.shown, now, true);
        // Without painted glyphs, text changed between cells drawn pixel by
        // pixel shows in no region: for a back end of cells those rows' cells are compared too.
        if (changed.empty() && (!cellsOnly || sameCellsInDrawnRows(s.shown, now))) return;
    } else {
        changed.push_back({0, 0, kPageWidth, kPageHeight});
        s.shownKnown = true;
    }
    // The pixels of the boxes, which hold every one that differs; then the cells
    // and painted marks of their whole text rows and of every row with pixels
    // drawn one by one, so the copy's cells and marks keep telling what its pixels show.
    std::array<bool, kTextRows> rows = now.pixelDrawn;
    for (const PageRegion& r : changed) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            // A back end of cells reads no pixels of the other rows.
            if (cellsOnly && !now.pixelDrawn[static_cast<std::size_t>(y / 8)]) continue;
            const auto at = static_cast<std::size_t>(y * kPageWidth + r.x);
            std::copy_n(now.pixels.begin() + at, r.width, s.shown.pixels.begin() + at);
        }
        std::fill(rows.begin() + r.y / 8, rows.begin() + (r.y + r.height - 1) / 8 + 1, true);
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!rows[row] && !s.shown.pixelDrawn[row]) continue;
        const auto cells = static_cast<std::ptrdiff_t>(row * kTextColumns);
        std::copy_n(now.cells.begin() + cells, kTextColumns, s.shown.cells.begin() + cells);
        std::copy_n(now.painted.begin() + cells, kTextColumns, s.shown.painted.begin() + cells);
        s.shown.pixelDrawn[row] = now.pixelDrawn[row];
    }
    backend().presentPage(s.shown, changed);
}

// Where a pixel row of two pages starts and ends differing between x = from
// and to, as [first, last); empty when equal.
std::pair<int, int> differingSpan(const std::uint32_t* a, const std::uint32_t* b, int from = 0, int to = kPageWidth) {
    if (from >= to || std::memcmp(a + from, b + from, static_cast<std::size_t>(to - from) * sizeof(std::uint32_t)) == 0)
        return {0, 0};
    int first = from;
    while (a[first] == b[first]) ++first;
    int last = to;
    while (a[last - 1] == b[last - 1]) --last;
    return {first, last};
}

// The same for one text row of glyph cells between columns from and to, in
// pixels: a cell's eight pixel rows are its glyph in its colours, so cells that
// match show the same pixels.
std::pair<int, int> differingCells(const TextCell* a, const TextCell* b, int from = 0, int to = kTextColumns) {
    // Equal bytes are equal cells: most rows are unchanged and so pass at the
    // speed of a copy. (Unequal bytes may still be equal cells: padding.)
    if (from < to && std::memcmp(a + from, b + from, static_cast<std::size_t>(to - from) * sizeof(TextCell)) == 0)
        return {0, 0};
    int first = from;
    while (first < to && sameCell(a[first], b[first])) ++first;
    if (first == to) return {0, 0};
    int last = to;
    while (sameCell(a[last - 1], b[last - 1])) --last;
    return {first * 8, last * 8};
}

// Two spans as one that holds both.
std::pair<int, int> joined(std::pair<int, int> a, std::pair<int, int> b) {
    if (a.first == a.second) return b;
    if (b.first == b.second) return a;
    return {std::min(a.first, b.first), std::max(a.second, b.second)};
}

// The columns [first, last) of a text row between which either page has cells
// showing pixels drawn one by one; empty when neither has any.
std::pair<int, int> drawnColumns(const Page& a, const Page& b, int row) {
    int first = kTextColumns, last = 0;
    for (int column = 0; column < kTextColumns; ++column) {
        const std::size_t i = cellIndex(row, column);
        if (!sameCell(a.painted[i], kDrawnPixels) && !sameCell(b.painted[i], kDrawnPixels)) continue;
        first = std::min(first, column);
        last = column + 1;
    }
    return first < last ? std::pair{first, last} : std::pair{0, 0};
}

// Text into cells of one row (1-based), in the current colours.
void storeCells(Page& p, int row, int column, std::string_view glyphs) {
    const std::uint32_t fg = screen().fg, bg = screen().bg;
    forgetDrawnPixels(p, row - 1, column - 1, column - 2 + static_cast<int>(glyphs.size()));
    TextCell* cell = p.cells.data() + cellIndex(row - 1, column - 1);
    for (const char ch : glyphs) *cell++ = {static_cast<std::uint8_t>(ch), fg, bg};
}

void plot(Page& p, int x, int y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= kPageWidth || y >= kPageHeight) return;
    paintCellsUnder(p, x, y, x, y);
    p.pixels[static_cast<std::size_t>(y * kPageWidth + x)] = color;
    p.painted[cellIndex(y / 8, x / 8)] = kDrawnPixels;
    p.pixelDrawn[static_cast<std::size_t>(y / 8)] = true;
}

}  // namespace

Backend& backend() {
    if (installed == nullptr) std::abort();  // a programming error: no back end installed
    return *installed;
}

void Backend::presentPage(const Page& shown, std::span<const PageRegion> changed) { present(shown.pixels, changed); }

bool cellShowsDrawnPixels(const Page& p, int row, int column) {
    if (row < 0 || row >= kTextRows || column < 0 || column >= kTextColumns) return false;
    return sameCell(p.painted[cellIndex(row, column)], kDrawnPixels);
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
    fillCells(overwrittenWorkPage(), TextCell{' ', screen().fg, screen().bg});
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
            storeCells(p, s.row, firstColumn, text.substr(start, end - start));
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

namespace {

// The cells a box of pixels [left, right] x [top, bottom] covers whole: rows
// [firstRow, lastRow), columns [firstColumn, lastColumn).
struct CoveredCells {
    int firstRow, lastRow, firstColumn, lastColumn;
    CoveredCells(int left, int top, int right, int bottom)
        : firstRow((top + 7) / 8),
          lastRow((bottom + 1) / 8),
          firstColumn((left + 7) / 8),
          lastColumn((right + 1) / 8) {}
    bool coversRow(int row) const { return row >= firstRow && row < lastRow && firstColumn < lastColumn; }
    bool covers(int row, int column) const { return coversRow(row) && column >= firstColumn && column < lastColumn; }
};

// Paints from their text the cells the box cuts across, which must show it
// before the box is drawn over part of them; the cells it covers need not.
void paintCellsCutBy(Page& p, int left, int top, int right, int bottom, const CoveredCells& whole) {
    for (int row = top / 8; row <= bottom / 8; ++row) {
        if (whole.coversRow(row)) {
            if (left / 8 < whole.firstColumn) paintRow(p, row, left / 8, whole.firstColumn - 1);
            if (whole.lastColumn <= right / 8) paintRow(p, row, whole.lastColumn, right / 8);
        } else {
            paintRow(p, row, left / 8, right / 8);
        }
    }
}

}  // namespace

void fillBox(int x1, int y1, int x2, int y2, std::uint32_t color) {
    const int left = std::max(0, std::min(x1, x2)), right = std::min(kPageWidth - 1, std::max(x1, x2));
    const int top = std::max(0, std::min(y1, y2)), bottom = std::min(kPageHeight - 1, std::max(y1, y2));
    if (left > right || top > bottom) return;
    color &= 0xFFFFFF;
    const TextCell blank{' ', color, color};
    // The whole page is then blank cells again, which show as the colour once painted.
    if (left == 0 && top == 0 && right == kPageWidth - 1 && bottom == kPageHeight - 1) {
        fillCells(overwrittenWorkPage(), blank);
        touch();
        return;
    }
    Page& p = workPage();
    // Cells wholly covered then read back as blanks of that colour and are
    // painted as such when their pixels are wanted, like printed text (the
    // mini-map's frame is drawn over at once); the box cuts across the others,
    // which must show their text first.
    const CoveredCells whole(left, top, right, bottom);
    paintCellsCutBy(p, left, top, right, bottom, whole);
    for (int y = top; y <= bottom; ++y) {
        std::uint32_t* line = p.pixels.data() + y * kPageWidth;
        if (whole.coversRow(y / 8)) {
            std::fill(line + left, line + whole.firstColumn * 8, color);
            std::fill(line + whole.lastColumn * 8, line + right + 1, color);
        } else {
            std::fill(line + left, line + right + 1, color);
        }
    }
    for (int row = top / 8; row <= bottom / 8; ++row) {
        for (int column = left / 8; column <= right / 8; ++column) {
            const std::size_t i = cellIndex(row, column);
            if (!whole.covers(row, column)) {
                p.painted[i] = kDrawnPixels;
                continue;
            }
            p.cells[i] = blank;
            if (!sameCell(p.painted[i], blank)) p.painted[i] = kStalePixels;
        }
    }
    std::fill(p.pixelDrawn.begin() + top / 8, p.pixelDrawn.begin() + bottom / 8 + 1, true);
    touch();
}

void drawPixelRow(int x, int y, std::span<const std::uint32_t> colors) {
    if (y < 0 || y >= kPageHeight) return;
    Page& p = workPage();
    const int first = std::max(x, 0), last = std::min<int>(x + static_cast<int>(colors.size()), kPageWidth);
    if (first >= last) return;
    paintCellsUnder(p, first, y, last - 1, y);
    std::uint32_t* out = p.pixels.data() + y * kPageWidth + first;
    for (int i = first; i < last; ++i) *out++ = colors[static_cast<std::size_t>(i - x)] & 0xFFFFFF;
    std::fill_n(p.painted.begin() + static_cast<std::ptrdiff_t>(cellIndex(y / 8, first / 8)),
                (last - 1) / 8 - first / 8 + 1, kDrawnPixels);
    p.pixelDrawn[static_cast<std::size_t>(y / 8)] = true;
    touch();
}

void drawPixelBox(int x, int y, int width, std::span<const std::uint32_t> colors) {
    if (width <= 0) return;
    const int height = static_cast<int>(colors.size()) / width;
    const int left = std::max(x, 0), right = std::min(x + width, kPageWidth) - 1;
    const int top = std::max(y, 0), bottom = std::min(y + height, kPageHeight) - 1;
    if (left > right || top > bottom) return;
    Page& p = workPage();
    paintCellsCutBy(p, left, top, right, bottom, CoveredCells(left, top, right, bottom));
    for (int v = top; v <= bottom; ++v) {
        const std::uint32_t* from = colors.data() + static_cast<std::size_t>((v - y) * width + (left - x));
        std::uint32_t* out = p.pixels.data() + v * kPageWidth + left;
        for (int i = 0; i <= right - left; ++i) out[i] = from[i] & 0xFFFFFF;
    }
    for (int row = top / 8; row <= bottom / 8; ++row) {
        std::fill_n(p.painted.begin() + static_cast<std::ptrdiff_t>(cellIndex(row, left / 8)), right / 8 - left / 8 + 1,
                    kDrawnPixels);
        p.pixelDrawn[static_cast<std::size_t>(row)] = true;
    }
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

const Page& page(int index) { return paintedPage(index == 1 ? 1 : 0); }

namespace {

std::vector<PageRegion> differingBands(const Page& before, const Page& after, bool byDrawnCells) {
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
        const auto [from, to] = byDrawnCells ? drawnColumns(before, after, row) : std::pair{0, kTextColumns};
        std::pair<int, int> byText{0, 0};
        if (from != 0 || to != kTextColumns) {
            const TextCell* a = before.cells.data() + r * kTextColumns;
            const TextCell* b = after.cells.data() + r * kTextColumns;
            byText = joined(differingCells(a, b, 0, from), differingCells(a, b, to, kTextColumns));
        }
        for (int y = row * 8; y < row * 8 + 8; ++y) {
            const auto at = static_cast<std::size_t>(y * kPageWidth);
            addRow(y, joined(byText,
                             differingSpan(before.pixels.data() + at, after.pixels.data() + at, from * 8, to * 8)));
        }
    }
    return bands;
}

}  // namespace

std::vector<PageRegion> changedRegions(const Page& before, const Page& after) {
    return differingBands(before, after, false);
}

int visiblePageIndex() { return screen().visible; }
int workPageIndex() { return screen().work; }

namespace {

KeyTranslation keyTranslation = nullptr;

}  // namespace

std::string pollTranslatedKey(bool asTyped) {
    for (;;) {
        std::string k = backend().pollKey();
        if (k.empty() || keyTranslation == nullptr) return k;
        // A key that reads as none is passed over, as if never pressed.
        if (std::string read = keyTranslation(k, asTyped); !read.empty()) return read;
    }
}

namespace {

std::string nextKey(bool asTyped) {
    presentIfDirty();
    if (InputTap* tap = inputTap()) return tap->pollKey(asTyped);
    return pollTranslatedKey(asTyped);
}

std::string readNextKey(bool asTyped) {
    std::string k = nextKey(asTyped);
    while (k.empty()) {
        waitKey();
        k = nextKey(asTyped);
    }
    return k;
}

}  // namespace

void setKeyTranslation(KeyTranslation translation) { keyTranslation = translation; }

std::string inkey() { return nextKey(false); }

std::string inkeyTyped() { return nextKey(true); }

void waitKey() {
    presentIfDirty();
    if (InputTap* tap = inputTap()) return tap->waitForKey();
    backend().waitForKey();
}

void drainKeys() {
    while (!inkey().empty()) {}
}

std::string readKey() { return readNextKey(false); }

std::string readTypedKey() { return readNextKey(true); }

void waitAnyKey() {
    waitKey();
    drainKeys();
}

void waitKeyPressedAfter(int ms) {
    drainKeys();  // its first look shows the page
    sleepMs(ms);
    drainKeys();
    waitKey();
}

void sleepMs(int ms) {
    presentIfDirty();
    if (InputTap* tap = inputTap()) return tap->sleepMs(ms);
    backend().sleepMs(ms);
}

double timerSeconds() {
    if (InputTap* tap = inputTap()) return tap->timerSeconds();
    return backend().timerSeconds();
}

std::string readLine(std::string_view prompt) {
    constexpr std::size_t kLongestLine = 200;
    print(prompt);
    std::string line;
    for (;;) {
        const std::string k = readTypedKey();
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
        p->painted = p->cells;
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

std::string_view key::runKeyOf(std::string_view stepKey) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kRuns{{
        {Up, RunUp},
        {Down, RunDown},
        {Left, RunLeft},
        {Right, RunRight},
        {Home, RunHome},
        {End, RunEnd},
        {PgUp, RunPgUp},
        {PgDn, RunPgDn},
    }};
    for (const auto& [step, run] : kRuns)
        if (step == stepKey) return run;
    return {};
}
