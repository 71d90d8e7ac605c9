// What the screen services hand to a back end: each changed page once per key,
// and boxes that hold every pixel that changed.

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "display/map_view.h"
#include "items/underfoot.h"
#include "shell/command_loop.h"
#include "shell/startup.h"
#include "test_support.h"

namespace {

// A back end that shows only what it is handed: its own page takes the pixels
// of the changed boxes and nothing else, so a box too small leaves it behind.
class ShowingBackend : public HeadlessBackend {
public:
    void present(const PagePixels& shown, std::span<const PageRegion> changed) override {
        ++presents;
        for (const PageRegion& r : changed) {
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_GT(r.width, 0);
            ASSERT_GT(r.height, 0);
            ASSERT_LE(r.x + r.width, kPageWidth);
            ASSERT_LE(r.y + r.height, kPageHeight);
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) {
                    const auto at = static_cast<std::size_t>(y * kPageWidth + x);
                    own[at] = shown[at];
                }
        }
    }

    std::string pollKey() override {
        std::string k = HeadlessBackend::pollKey();
        if (k.empty()) return k;
        // The game reads a key only after it has shown what it drew.
        expectShowingTheVisiblePage("before key " + std::to_string(keysRead));
        presentsBeforeKey.push_back(presents);
        presents = 0;
        ++keysRead;
        return k;
    }

    void sleepMs(int ms) override {
        // A pause, as between the frames of an animation, shows what was drawn before it.
        expectShowingTheVisiblePage("in pause " + std::to_string(pauses++));
        HeadlessBackend::sleepMs(ms);
    }

    void expectShowingTheVisiblePage(const std::string& when) const {
        const PagePixels& visible = page(visiblePageIndex()).pixels;
        const auto differ = std::mismatch(own.begin(), own.end(), visible.begin());
        if (differ.first == own.end()) return;
        const auto at = differ.first - own.begin();
        ADD_FAILURE() << when << " pixel (" << at % kPageWidth << ", " << at / kPageWidth << ") shows " << std::hex
                      << *differ.first << " instead of " << *differ.second;
    }

    PagePixels own{};  // black, as a new window
    int presents = 0;
    int keysRead = 0;
    int pauses = 0;
    std::vector<int> presentsBeforeKey;
};

class Presents : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        installBackend(&shown);
    }
    ShowingBackend shown;
};

const std::vector<std::string> kSteps = {std::string(key::Up),    std::string(key::Down), std::string(key::Left),
                                         std::string(key::Right), std::string(key::Home), std::string(key::End),
                                         std::string(key::PgUp),  std::string(key::PgDn)};

}  // namespace

TEST_F(Presents, AStepShowsItsPageOnce) {
    openMap(1, 1, 30, 30);
    level.levelNumber = 1;
    player.x = 10;
    player.y = 10;
    player.vision = 3;
    refreshView();
    shown.pushKeys({std::string(key::Right), std::string(key::Down), std::string(key::Left), std::string(key::Up)});
    for (int i = 0; i < 4; ++i) commandPass(readKey());
    shown.pushKey("+");  // read only to count what the last step showed
    readKey();
    // The first key was read after the arrival's page; each step then shows one page.
    EXPECT_EQ(shown.presentsBeforeKey, (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(Presents, EachFrameOfAMissileFlightIsShown) {
    openMap(1, 1, 78, 78);
    player.x = 20;
    player.y = 20;
    refreshView();
    shown.pushKey("+");
    readKey();
    missileFlight({20, 20}, {32, 20}, renderScreen);
    EXPECT_EQ(shown.presents, 12) << "one frame for each cell the missile crosses";
    EXPECT_EQ(shown.pauses, 12);
}

TEST_F(Presents, EveryChangedPixelReachesTheWindow) {
    shown.pushKeys({" ", "n", std::string(key::Enter)});
    shown.type("Hero");
    shown.pushKey(key::Enter);
    // Random steps, with the screens that draw pixels one by one (the maps, the
    // health bars) and the ones that cover the map and give it back.
    std::mt19937 pick(2024);
    const std::vector<std::string> others = {"x", " ", "?", " ", "p", " ",
                                             "H", "d", "s", "c", "i", std::string(key::Esc)};
    for (int i = 0; i < 400; ++i) {
        if (pick() % 8 == 0) {
            const std::size_t at = pick() % (others.size() / 2) * 2;
            shown.pushKeys({others[at], others[at + 1]});
        } else {
            shown.pushKey(kSteps[pick() % kSteps.size()]);
        }
    }
    shown.pushKey("Q");
    EXPECT_EQ(runGame(11u), 0);  // quit, or the end of the hero and the picture of it
    EXPECT_GT(shown.keysRead, 200) << "too little of a game to tell";
    // Nothing is shown twice for one key.
    EXPECT_LE(*std::max_element(shown.presentsBeforeKey.begin(), shown.presentsBeforeKey.end()), 1);
}

TEST_F(Presents, EveryWayOfDrawingIsShown) {
    const std::vector<std::uint32_t> colors(37, 0x00FF7F);
    const std::vector<std::function<void()>> draws = {
        [] { print("text"); },
        [] { drawLine(3, 5, 200, 77, 0xFF0000); },
        [] { drawBox(17, 301, 90, 310, 0x0000FF); },
        [] { fillBox(101, 203, 104, 260, 0xFFFF00); },
        [] { fillBox(0, 0, kPageWidth - 1, kPageHeight - 1, 0x203040); },
        [&] { drawPixelRow(250, 444, colors); },
        [] { clearScreen(); },
    };
    for (std::size_t i = 0; i < draws.size(); ++i) {
        setColor(color::White, color::Black);
        locate(static_cast<int>(i) * 7 + 1, 3);
        print("a line of text under what comes next");
        shown.pushKey("+");
        readKey();
        draws[i]();
        shown.pushKey("+");
        readKey();  // fails inside when a changed pixel was not handed on
    }
    EXPECT_EQ(shown.presentsBeforeKey, std::vector<int>(draws.size() * 2, 1));
}

TEST(ChangedRegions, HoldEveryDifferingPixelAndNoMore) {
    static Page before, after;
    EXPECT_TRUE(changedRegions(before, after).empty());

    // A glyph cell that differs only in its colour: the band of that text row, that cell wide.
    after.cells[5 * kTextColumns + 7].fg = 0x123456;
    auto regions = changedRegions(before, after);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].x, 56);
    EXPECT_EQ(regions[0].y, 40);
    EXPECT_EQ(regions[0].width, 8);
    EXPECT_EQ(regions[0].height, 8);
    after = before;

    // A pixel drawn one by one is found where it is, to the pixel, in either page.
    after.pixels[300 * kPageWidth + 321] = 0xFF0000;
    after.pixelDrawn[300 / 8] = true;
    regions = changedRegions(before, after);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].x, 321);
    EXPECT_EQ(regions[0].y, 300);
    EXPECT_EQ(regions[0].width, 1);
    EXPECT_EQ(regions[0].height, 1);
    regions = changedRegions(after, before);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].y, 300);

    // Changes far apart go as separate bands, close ones as one.
    after.pixels[10 * kPageWidth] = 1;
    after.pixels[12 * kPageWidth + 639] = 1;
    after.pixelDrawn[1] = true;
    regions = changedRegions(before, after);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].y, 10);
    EXPECT_EQ(regions[0].height, 3);
    EXPECT_EQ(regions[0].width, kPageWidth);
}

namespace {

// A back end of cells: it reads the shown page's cells, and no glyph is painted for it.
class CellsBackend : public HeadlessBackend {
public:
    void presentPage(const Page& shown, std::span<const PageRegion>) override {
        ++presents;
        cells = shown.cells;
        drawn = {cellShowsDrawnPixels(shown, 0, 0), cellShowsDrawnPixels(shown, 0, 1)};
    }
    bool showsCells() const override { return true; }

    int presents = 0;
    std::array<TextCell, kTextColumns * kTextRows> cells{};
    std::array<bool, 2> drawn{};  // cells 1 and 2 of row 1
};

class CellsPresent : public GameTest {};

// Text that changes between two cells drawn pixel by pixel shows in no pixel
// a back end of cells is handed, yet it is handed the change.
TEST_F(CellsPresent, TextBetweenDrawnCellsReachesABackEndOfCells) {
    CellsBackend cells;
    installBackend(&cells);
    fillBox(0, 0, 3, 7, 0xFF0000);    // half of cell 1
    fillBox(16, 0, 19, 7, 0xFF0000);  // half of cell 3
    locate(1, 2);
    print("a");
    drainKeys();
    const int before = cells.presents;
    EXPECT_EQ(cells.cells[1].glyph, 'a');
    EXPECT_EQ(cells.drawn, (std::array<bool, 2>{true, false}));
    locate(1, 2);
    print("b");
    drainKeys();
    EXPECT_EQ(cells.presents, before + 1);
    EXPECT_EQ(cells.cells[1].glyph, 'b');
    locate(1, 2);
    print("b");  // the same again: nothing to hand over
    drainKeys();
    EXPECT_EQ(cells.presents, before + 1);
}

}  // namespace
