// Text put into cells is painted into their pixels only when the pixels are
// wanted, and only where the cells changed. What could go wrong is a cell that
// keeps pixels drawn one by one (a line, a box, a pixel row) when text goes
// there again, or one that loses them when it should keep them.

#include <functional>
#include <vector>

#include "platform/font.h"
#include "test_support.h"

namespace {

constexpr std::uint32_t kInk = 0x20C040, kPaper = 0x102030, kRed = 0xFF0000;

// The cell under test, row 10, column 10: pixels 72 to 79 both ways.
constexpr int kRow = 10, kColumn = 10, kLeft = 72, kTop = 72;

void printAtTheCell(std::string_view text = "A") {
    setColor(kInk, kPaper);
    locate(kRow, kColumn);
    print(text);
}

std::uint32_t pixelOf(const Page& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y * kPageWidth + x)]; }

// Pixels from (left, top) to (right, bottom), inclusive; none by default.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Whether a cell's pixels are its glyph in its colours, as its text reads back,
// except those of the box, which are red.
::testing::AssertionResult showsItsText(int pageIndex, int row, int column, Box red = {}) {
    const Page& p = page(pageIndex);
    const TextCell& cell = p.cells[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)];
    const GlyphRows& rows = fontGlyph(cell.glyph);
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            const int x = (column - 1) * 8 + u, y = (row - 1) * 8 + v;
            const std::uint32_t want = red.holds(x, y)                                          ? kRed
                                       : (rows[static_cast<std::size_t>(v)] & (0x80 >> u)) != 0 ? cell.fg
                                                                                                : cell.bg;
            const std::uint32_t got = pixelOf(p, x, y);
            if (got != want)
                return ::testing::AssertionFailure() << "page " << pageIndex << " pixel (" << x << ", " << y << ") is "
                                                     << std::hex << got << " instead of " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* name;
    std::vector<std::function<void()>> steps;
    // The page whose cell under test must then show its text, but for these red pixels.
    int textOn = 0;
    Box red{};
    // What else must hold afterwards.
    std::function<void()> check = [] {};
};

const std::vector<std::uint32_t> kRedRow(20, kRed);
// A box of pixels 12 wide and 12 high, and one 8 by 8.
const std::vector<std::uint32_t> kRedBox(12 * 12, kRed), kSmallRedBox(8 * 8, kRed);

const std::vector<Case> kCases = {
    {"a line across the cell, the same text printed again",
     {[] { printAtTheCell(); }, [] { drawLine(kLeft - 2, kTop - 2, kLeft + 9, kTop + 9, kRed); },
      [] { printAtTheCell(); }}},
    {"a box's edge across the cell, the same text printed again",
     {[] { printAtTheCell(); }, [] { drawBox(kLeft - 10, kTop + 3, kLeft + 30, kTop + 40, kRed); },
      [] { printAtTheCell(); }}},
    {"a filled box over part of the cell, the same text printed again",
     {[] { printAtTheCell(); }, [] { fillBox(kLeft + 4, kTop + 2, kLeft + 20, kTop + 5, kRed); },
      [] { printAtTheCell(); }}},
    {"a filled box over the whole cell, the same text printed again",
     {[] { printAtTheCell(); }, [] { fillBox(kLeft - 8, kTop - 8, kLeft + 15, kTop + 15, kRed); },
      [] { printAtTheCell(); }}},
    {"a row of pixels across the cell, the same text printed again",
     {[] { printAtTheCell(); }, [] { drawPixelRow(kLeft - 5, kTop + 6, kRedRow); }, [] { printAtTheCell(); }}},
    {"a box of pixels over the whole cell, the same text printed again",
     {[] { printAtTheCell(); }, [] { drawPixelBox(kLeft - 2, kTop - 2, 12, kRedBox); }, [] { printAtTheCell(); }}},
    {"text, then a box of pixels over the whole cell",
     {[] { printAtTheCell(); }, [] { drawPixelBox(kLeft - 2, kTop - 2, 12, kRedBox); }},
     0,
     {kLeft, kTop, kLeft + 7, kTop + 7}},
    {"text, then a box of pixels over a corner of it",
     {[] { printAtTheCell(); }, [] { drawPixelBox(kLeft + 5, kTop + 5, 8, kSmallRedBox); }},
     0,
     {kLeft + 5, kTop + 5, kLeft + 12, kTop + 12}},
    {"a box of pixels over the cell, then a filled box over the whole cell",
     {[] { printAtTheCell(); }, [] { drawPixelBox(kLeft - 2, kTop - 2, 12, kRedBox); },
      [] { fillBox(kLeft - 1, kTop - 1, kLeft + 9, kTop + 9, kInk); }}},
    {"a filled box over the whole cell twice, a box of pixels between",
     {[] { fillBox(kLeft - 1, kTop - 1, kLeft + 9, kTop + 9, kInk); }, [] { page(0); },
      [] { drawPixelBox(kLeft - 2, kTop - 2, 12, kRedBox); },
      [] { fillBox(kLeft - 1, kTop - 1, kLeft + 9, kTop + 9, kInk); }}},
    {"a filled box over the whole cell on the hidden page, copied to the shown page",
     {[] { setWorkPage(1); }, [] { printAtTheCell(); }, [] { drawPixelBox(kLeft - 2, kTop - 2, 12, kRedBox); },
      [] { fillBox(kLeft - 1, kTop - 1, kLeft + 9, kTop + 9, kInk); }, [] { copyPage(1, 0); }, [] { setWorkPage(0); }}},
    {"a row of pixels across the cell, the page cleared to the same colours",
     {[] { setColor(kInk, kPaper); }, [] { clearScreen(); }, [] { drawPixelRow(kLeft - 5, kTop + 6, kRedRow); },
      [] { clearScreen(); }}},
    {"a line across the cell, the whole page filled",
     {[] { printAtTheCell(); }, [] { drawLine(kLeft, kTop, kLeft + 7, kTop + 7, kRed); },
      [] { fillBox(0, 0, kPageWidth - 1, kPageHeight - 1, kPaper); }}},
    {"drawn over on the hidden page and copied, then printed again on the shown page",
     {[] { setWorkPage(1); }, [] { printAtTheCell(); }, [] { drawLine(kLeft, kTop + 1, kLeft + 7, kTop + 1, kRed); },
      [] { copyPage(1, 0); }, [] { setWorkPage(0); }, [] { printAtTheCell(); }},
     0,
     {},
     [] { EXPECT_EQ(pixelOf(page(1), kLeft + 3, kTop + 1), kRed) << "the hidden page keeps its line"; }},
    {"drawn over on the shown page, copied to the hidden page and printed again there",
     {[] { printAtTheCell(); }, [] { drawLine(kLeft, kTop + 1, kLeft + 7, kTop + 1, kRed); }, [] { copyPage(0, 1); },
      [] { setWorkPage(1); }, [] { printAtTheCell(); }, [] { setWorkPage(0); }},
     1,
     {},
     [] { EXPECT_EQ(pixelOf(page(0), kLeft + 3, kTop + 1), kRed) << "the shown page keeps its line"; }},
    {"text, then one pixel drawn on it",
     {[] { printAtTheCell(); }, [] { drawLine(kLeft + 3, kTop + 4, kLeft + 3, kTop + 4, kRed); }},
     0,
     {kLeft + 3, kTop + 4, kLeft + 3, kTop + 4}},
    {"text, then a filled box over a corner of it",
     {[] { printAtTheCell(); }, [] { fillBox(kLeft + 5, kTop + 5, kLeft + 12, kTop + 12, kRed); }},
     0,
     {kLeft + 5, kTop + 5, kLeft + 12, kTop + 12}},
    {"text, then a row of pixels across it",
     {[] { printAtTheCell(); }, [] { drawPixelRow(kLeft - 5, kTop + 6, kRedRow); }},
     0,
     {kLeft, kTop + 6, kLeft + 7, kTop + 6}},
    {"two full redraws of the same text, the first with a row of pixels over it",
     {[] { setWorkPage(1); }, [] { clearScreen(); }, [] { printAtTheCell(); },
      [] { drawPixelRow(kLeft - 5, kTop + 6, kRedRow); }, [] { copyPage(1, 0); }, [] { clearScreen(); },
      [] { printAtTheCell(); }, [] { copyPage(1, 0); }, [] { setWorkPage(0); }}},
    {"a row of pixels beside the cell keeps them when text goes into the cell",
     {[] { drawPixelRow(kLeft + 8, kTop + 6, kRedRow); }, [] { printAtTheCell(); }},
     0,
     {},
     [] { EXPECT_EQ(pixelOf(page(0), kLeft + 9, kTop + 6), kRed) << "the pixels beside it were lost"; }},
};

class Repaint : public GameTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// Each case runs twice: with the pages looked at after every step (so each
// step starts from painted pixels), and looked at only at the end.
TEST_P(Repaint, ACellShowsWhatWasDrawnThereLast) {
    const bool lookAfterEachStep = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        resetScreen();
        for (const auto& step : c.steps) {
            step();
            if (lookAfterEachStep) {
                page(0);
                page(1);
            }
        }
        EXPECT_TRUE(showsItsText(c.textOn, kRow, kColumn, c.red));
        c.check();
    }
}

INSTANTIATE_TEST_SUITE_P(LookedAt, Repaint, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterEachStep" : "AtTheEnd";
                         });
