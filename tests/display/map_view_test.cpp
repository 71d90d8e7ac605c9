/*
 * Checks how a level reaches the screen: where the view starts, which glyph and colour each cell
 * gets, which messages a draw posts, and what a flying missile shows frame by frame. Tests change
 * the global level and player, draw with refreshView or renderScreen, and then read text cells,
 * page pixels or the message history. The flight tests hand renderScreen to missileFlight as its
 * redraw and collect the frames through a ScreenWatcher installed as the back end.
 */
#include "display/map_view.h"

#include <array>
#include <string>

#include "catalog/item_catalog.h"
#include "catalog/tiles.h"
#include "display/messages.h"
#include "display/sight.h"
#include "items/underfoot.h"
#include "screen_watcher.h"
#include "test_support.h"

namespace {

class MapView : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Open floor all round, so a cell differs from plain floor only where a test changes it.
        openMap(1, 1, 60, 78);
        player.x = 20;
        player.y = 30;
        player.vision = 3;
        player.maxHitPoints = 50;
        player.hitPoints = 50;
    }
    static Item& itemAt(int x, int y) { return level.floorItems[cellIndex(x, y)]; }
    static void place(int x, int y, std::int32_t category, std::int32_t typeId, std::string_view name = "") {
        // Replaces the whole item, so nothing of an earlier one on that cell survives.
        itemAt(x, y) = made(category, typeId, name, {});
    }
    // The screen cell showing map cell (x, y) with the view placed for the player.
    static TextCell shown(int x, int y) { return screenCell(y - viewTop(player.y) + 1, x + 1); }
};

// The player at (20, 20) on an open level, with a back end that sees each frame.
class MissileFlight : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Installed after the base setup so that the watcher is the back end in use when a test
        // starts.
        installBackend(&watcher);
        openMap(1, 1, 78, 78);
        level.levelNumber = 1;
        player.x = 20;
        player.y = 20;
        player.vision = 5;
        player.maxHitPoints = player.hitPoints = 50;
    }

    ScreenWatcher watcher;
};

}  // namespace

TEST_F(MapView, ViewOffsetKeepsThePlayerNearTheMiddle) {
    struct Case {
        int py, top, row;
    };
    // The top row is the player's y less 22, rounded up to an even number and held between 0 and
    // 36. So 30 gives 8, but 31 gives 9 and then 10, and the player's screen row drops from 23 to
    // 22. At 36 the 44 visible rows end with map row 79.
    const Case cases[] = {
        {30, 8, 23}, {31, 10, 22}, {5, 0, 6},    {78, 36, 43}, {0, 0, 1},
        {22, 0, 23}, {23, 2, 22},  {58, 36, 23}, {59, 36, 24}, {79, 36, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.py);
        EXPECT_EQ(viewTop(c.py), c.top);
        player.y = c.py;
        refreshView();
        // Column 21 is the player's x of 20 plus one, since screen columns count from 1.
        EXPECT_EQ(screenCell(c.row, 21).glyph, 0x01);
    }
}

// Green lies above 0.74, yellow above 0.5, and red at or below that: 26 of 50 is yellow and 25 of
// 50 is red. A maximum of zero gives red even with 5 hit points left.
TEST_F(MapView, PlayerColourFollowsHealth) {
    struct Case {
        int hp, max;
        std::uint32_t color;
    };
    // clang-format off
    const Case cases[] = {
        {37, 50, 0x00FF00},  // 0.74 as a float lies just above 0.74
        {36, 50, 0xFFFF00}, {26, 50, 0xFFFF00}, {25, 50, 0xFF0000}, {50, 50, 0x00FF00},
        {0, 50, 0xFF0000},   {-3, 50, 0xFF0000}, {60, 50, 0x00FF00}, {5, 0, 0xFF0000}, {0, 0, 0xFF0000},
        {-40, -50, 0x00FF00},  // a negative maximum still gives a fraction, 0.8
        {10, -50, 0xFF0000},
        // Just under 0.74, but held as a float it is 0.74 and so above it.
        {739'999'999, 1'000'000'000, 0x00FF00},
        // Divided whole, 0.50000003 is the float 0.5, not above 0.5 (the
        // maximum is not first rounded to a float).
        {16'777'218, 33'554'434, 0xFF0000},
        {2'147'483'647, 2'147'483'647, 0x00FF00},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + "/" + std::to_string(c.max));
        EXPECT_EQ(playerColor(c.hp, c.max), c.color);
        player.hitPoints = c.hp;
        player.maxHitPoints = c.max;
        // Draws as well, so that the player's cell is shown to use the same colour as the direct
        // call.
        renderScreen();
        EXPECT_EQ(shown(20, 30).fg, c.color);
    }
}

TEST_F(MapView, LayersOfSeenCellsInAndOutOfSight) {
    level.tiles[cellIndex(22, 28)] = TileCode::Wall;
    place(19, 31, ItemCategory::Potion, 301);
    place(21, 31, ItemCategory::Scroll, 1021);
    monsterSlot(4) = Monster{};
    monsterSlot(4).typeId = 2004;
    monsterSlot(4).x = 21;
    monsterSlot(4).y = 31;
    // The third value marks the trap as found; the one at (19, 29) differs only there and must
    // stay hidden.
    level.traps[cellIndex(20, 32)] = {0, 1, 1, 3, 5};
    level.traps[cellIndex(18, 30)] = {0, 1, 1, 3, 5};
    place(18, 30, ItemCategory::Light, 52);
    level.traps[cellIndex(19, 29)] = {0, 1, 0, 3, 5};  // not found: not shown
    place(21, 29, ItemCategory::Scroll, 1022);
    // Seen earlier, out of sight now.
    for (int x = 40; x <= 45; ++x) level.seen[cellIndex(x, 30)] = 1;
    level.tiles[cellIndex(41, 30)] = TileCode::StairsDown;
    place(42, 30, ItemCategory::Potion, 301);
    monsterSlot(5) = Monster{};
    monsterSlot(5).typeId = 2005;
    // Stands on a remembered cell out of sight, where only the floor may show.
    monsterSlot(5).x = 43;
    monsterSlot(5).y = 30;
    level.traps[cellIndex(44, 30)] = {0, 1, 1, 3, 5};
    place(47, 30, ItemCategory::Potion, 301);  // never seen
    refreshView();

    struct Case {
        const char* what;
        int x, y;
        std::uint8_t glyph;
        std::uint32_t fg;
    };
    // In sight, a monster covers an item and an item covers a found trap. Out of sight, floor is
    // dimmed, stairs and found traps keep their colour, an item becomes a grey question mark that
    // hides its kind, and a monster is left out. With vision 3, the cell at (24, 30) is one step
    // too far.
    const Case cases[] = {
        {"floor in sight", 21, 30, 0xF9, 0xFFFFFF},
        {"wall in sight", 22, 28, 0xB2, 0xD2B48C},
        {"item in sight", 19, 31, 0xEB, 0xFF0000},
        {"monster over an item", 21, 31, 'D', 0x00C957},
        {"found trap", 20, 32, 0xFF, 0xFF0000},
        {"item over a found trap", 18, 30, 0x9D, 0xFFFF00},
        {"trap not found", 19, 29, 0xF9, 0xFFFFFF},
        {"the last scroll type like every scroll", 21, 29, 0xEE, 0x964514},
        {"remembered floor", 40, 30, 0xF9, 0x2F4F4F},
        {"remembered stairs keep their colour", 41, 30, 0xAF, 0xFFFF00},
        {"remembered item", 42, 30, '?', 0xC0C0C0},
        {"monster out of sight unseen", 43, 30, 0xF9, 0x2F4F4F},
        {"found trap out of sight", 44, 30, 0xFF, 0xFF0000},
        {"never seen stays blank", 47, 30, ' ', 0xFFFFFF},
        {"beyond the radius", 24, 30, ' ', 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextCell cell = shown(c.x, c.y);
        EXPECT_EQ(cell.glyph, c.glyph);
        EXPECT_EQ(cell.fg, c.fg);
        EXPECT_EQ(cell.bg, 0x000000u);
    }
    // A draw has to end with page 0 both worked on and shown, or later output would land on a page
    // that is not on view.
    EXPECT_EQ(workPageIndex(), 0);
    EXPECT_EQ(visiblePageIndex(), 0);
}

TEST_F(MapView, InSightColoursMatchInSightEverywhere) {
    // Only walls and floor are scattered, because stairs would keep their colour out of sight and
    // break the dimmed colour expected below.
    for (int x = 1; x <= 78; ++x)
        for (int y = 1; y <= 78; ++y)
            level.tiles[cellIndex(x, y)] = randomRange(1, 3) == 1 ? TileCode::Wall : TileCode::Floor;
    // With every cell seen, a cell out of sight is dimmed and not blank, so each visible cell has
    // a colour to compare.
    for (int i = 0; i < kGridCells; ++i) level.seen[i] = 1;
    // The smallest and largest int are here because squaring such a radius in 32 bits would
    // overflow.
    for (const int radius : {-2'147'483'647 - 1, -1, 0, 2, 6, 90, 2'147'483'647}) {
        SCOPED_TRACE(radius);
        player.vision = radius;
        // Includes places on the outer edge of the grid, where a scan around the player would run
        // past its bounds if it were not clipped.
        for (const Position p : {Position{20, 30}, Position{0, 0}, Position{79, 70}, Position{40, 2}}) {
            player.x = p.x;
            player.y = p.y;
            renderScreen();
            for (int x = 0; x < 80; ++x) {
                for (int y = viewTop(p.y); y < viewTop(p.y) + 44; ++y) {
                    // The player's own cell is coloured by health and not by its tile.
                    if (x == p.x && y == p.y) continue;
                    const std::int32_t tile = level.tiles[cellIndex(x, y)];
                    // Holds the drawing's idea of sight against inSight cell by cell. The
                    // assertion stops at the first mismatch, which keeps one mistake from printing
                    // thousands of failures.
                    ASSERT_EQ(shown(x, y).fg, inSight(x, y) ? tileColor(tile) : 0x2F4F4Fu) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(MapView, GlyphAndColourTables) {
    struct Case {
        int code;
        std::uint8_t glyph;
        std::uint32_t color;
    };
    const Case tiles[] = {
        {1, 0xB2, 0xD2B48C}, {2, 0xB2, 0xD2B48C}, {3, 0xF9, 0xFFFFFF}, {4, 0xAE, 0xFFFF00}, {5, 0xAF, 0xFFFF00},
        {6, 0xCD, 0xCD853F}, {7, 0xBA, 0xCD853F}, {8, 0x60, 0xCD853F}, {9, 0x60, 0xCD853F}, {11, 0xB2, 0x0000FF},
    };
    for (const Case& c : tiles) {
        SCOPED_TRACE(c.code);
        // Both sides are char, because codes above 0x7F turn negative where char is signed and
        // would not equal the unsigned value.
        EXPECT_EQ(tileGlyph(c.code), static_cast<char>(c.glyph));
        EXPECT_EQ(tileColor(c.code), c.color);
    }
    // Looking up known tiles must post nothing, since a failed lookup leaves a message.
    EXPECT_EQ(messageHistory()[0], "");

    // Item kinds have a table of their own: a tile lookup does not answer for them.
    const Case items[] = {
        {104, 0x93, 0xFFD700}, {105, 0x93, 0xFFD700}, {208, 0x99, 0xFF4500}, {308, 0xEB, 0x2F4F4F},
        {401, 0x94, 0xE33638}, {408, 0x94, 0xFF4500}, {603, 0xF4, 0xB8860B}, {604, 0xF5, 0xB8860B},
        {618, 0xF5, 0xB8860B}, {619, 0x9F, 0xB8860B}, {641, 0xA8, 0xB8860B}, {642, 0xF7, 0xB8860B},
        {646, 0xED, 0xB8860B}, {647, 0xE6, 0xB8860B}, {649, 0xE6, 0xB8860B}, {707, 0xE1, 0x668014},
        {51, 0xE8, 0xFFFF00},  {73, 0xA7, 0xF4A460},  {807, 0xE5, 0x6EFF70}, {1022, 0xEE, 0x964514},
        {901, 0xEA, 0xFFD700}, {906, 0xE9, 0xFAEBD7},
    };
    for (const Case& c : items) {
        SCOPED_TRACE(c.code);
        const MapLook* look = itemLook(c.code);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->glyph, static_cast<char>(c.glyph));
        EXPECT_EQ(look->color, c.color);
        EXPECT_EQ(tileRow(c.code), nullptr);
        // A quest item carries its code as its category too; the others are all placed as
        // supplies. Type 208 is still drawn with its own look, which shows that the type and not
        // the category selects it.
        place(21, 30, isQuestItem(c.code) ? c.code : ItemCategory::Supply, c.code);
        refreshView();
        EXPECT_EQ(shown(21, 30).glyph, c.glyph) << "drawn from the item table";
        EXPECT_EQ(shown(21, 30).fg, c.color);
    }

    // The letters run through A to Z and then a to z: 2026 is 25 past 2001 and gives Z, and 2027
    // starts again at a.
    const std::pair<int, char> monsters[] = {{2001, 'A'}, {2026, 'Z'}, {2027, 'a'}, {2052, 'z'}};
    for (const auto& [type, glyph] : monsters) EXPECT_EQ(monsterGlyph(type), glyph);
    EXPECT_EQ(monsterColor(2001), 0x808069u);
    EXPECT_EQ(monsterColor(2052), 0x0AC92Bu);
}

TEST_F(MapView, UnknownCodesAreReported) {
    // Codes 650, 708 and 1023 come right after item codes that do have a look, 649, 707 and 1022.
    for (const int code : {10, 0, 650, 708, 1023, -1}) {
        EXPECT_EQ(tileGlyph(code), '\x01');
        // The newest message is entry 0, so each code is checked against the message it has just
        // caused.
        EXPECT_EQ(messageHistory()[0], "Unknown tile: " + std::to_string(code));
        EXPECT_EQ(tileColor(code), 0xFFFFFFu);
    }
    for (const int type : {kFirstMonsterType - 1, kLastMonsterType + 1, 0}) {
        EXPECT_EQ(monsterGlyph(type), '\x01');
        EXPECT_EQ(messageHistory()[0], "Unknown mon tile: " + std::to_string(type));
        EXPECT_EQ(monsterColor(type), 0xFF0000u);
    }

    // Emptied so that the next message can only come from the draw itself.
    clearMessageHistory();
    level.tiles[cellIndex(21, 30)] = 10;
    refreshView();
    EXPECT_EQ(messageHistory()[0], "Unknown tile: 10");
    EXPECT_EQ(shown(21, 30).glyph, 0x01);
    EXPECT_EQ(shown(21, 30).fg, 0xFFFFFFu);
    // Row 46 lies below the 44 rows of the map, and index 2 is the third column.
    EXPECT_EQ(screenRow(46).substr(2, 16), "Unknown tile: 10") << "posted into the page being drawn";
}

TEST_F(MapView, MessagesOfARenderComeInDrawingOrder) {
    // Cells are drawn column by column, each from its tile up to its monster;
    // what lies underfoot is told last.
    level.tiles[cellIndex(21, 28)] = 10;
    // This cell reports twice, first its tile and then its item, although the item covers the tile
    // on the screen.
    level.tiles[cellIndex(19, 31)] = 12;
    place(19, 31, ItemCategory::Weapon, 650);
    place(21, 31, ItemCategory::Potion, 309);
    monsterSlot(2) = Monster{};
    monsterSlot(2).typeId = kLastMonsterType + 1;
    monsterSlot(2).x = 21;
    monsterSlot(2).y = 31;
    level.tiles[cellIndex(21, 32)] = 0;
    place(20, 30, ItemCategory::Supply, 103, "Bread");
    refreshView();
    // The newest entry comes first, so read this from the bottom up for the drawing order. Column
    // 19 gives 12 and 650; column 21 gives 10 at y 28, then item 309 and the monster above it at y
    // 31, then 0 at y 32. The bread at the player's feet is told after the whole map.
    const std::array<std::string, 7> expected{
        "Bread",
        "Unknown tile: 0",
        "Unknown mon tile: " + std::to_string(kLastMonsterType + 1),
        "Unknown tile: 309",
        "Unknown tile: 10",
        "Unknown tile: 650",
        "Unknown tile: 12",
    };
    for (std::size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(messageHistory()[n], expected[n]) << "entry " << n + 1;
}

TEST_F(MapView, DarkLevelsForgetOnTheViewButNotTheMiniMap) {
    level.dark = 1;
    refreshView();
    EXPECT_EQ(shown(22, 30).glyph, 0xF9);
    // Twenty cells away, so the cell at (22, 30) is well out of sight.
    player.x = 40;
    refreshView();
    EXPECT_EQ(shown(22, 30).glyph, ' ');
    // The mini-map gives each map cell one pixel, starting at column 519 and row 357 of a page 640
    // pixels wide.
    EXPECT_EQ(page(0).pixels[(357 + 30) * 640 + 519 + 22], 0x808069u) << "mini-map keeps the explored floor";
    // Vision 3 reached x 23 from the first place and x 37 from the second, so x 30 was never seen.
    EXPECT_EQ(page(0).pixels[(357 + 30) * 640 + 519 + 30], 0x000000u) << "never explored";

    level.dark = 0;
    // Goes back and away again, so that the cell is seen once more while the level is lit.
    player.x = 20;
    refreshView();
    player.x = 40;
    refreshView();
    EXPECT_EQ(shown(22, 30).glyph, 0xF9);
    EXPECT_EQ(shown(22, 30).fg, 0x2F4F4Fu) << "a lit level remembers, dimmed";
}

TEST_F(MissileFlight, ShowsTheLineCellByCell) {
    struct Case {
        const char* what;
        Position from, to;
        std::vector<Position> blockers;
        std::int32_t blocker;
        std::vector<Position> cells;
    };
    // A flight shows its start but not its target, with one cell per step along the longer axis.
    // From (20, 20) to (26, 22) that is six cells, and the other axis is rounded: at x 25 the
    // exact row is 21.67, so the star is on 22. A wall or closed door ends the flight on the cell
    // before it, and equal ends show nothing.
    const Case cases[] = {
        {"flat", {20, 20}, {26, 22}, {}, 0, {{20, 20}, {21, 20}, {22, 21}, {23, 21}, {24, 21}, {25, 22}}},
        {"flat, the other way",
         {26, 22},
         {20, 20},
         {},
         0,
         {{26, 22}, {25, 22}, {24, 21}, {23, 21}, {22, 21}, {21, 20}}},
        {"steep", {20, 20}, {22, 27}, {}, 0, {{20, 20}, {20, 21}, {21, 22}, {21, 23}, {21, 24}, {21, 25}, {22, 26}}},
        {"diagonal", {20, 20}, {16, 16}, {}, 0, {{20, 20}, {19, 19}, {18, 18}, {17, 17}}},
        {"a wall on the way", {20, 20}, {28, 20}, {{24, 20}}, TileCode::Wall, {{20, 20}, {21, 20}, {22, 20}, {23, 20}}},
        {"a closed door on the way", {20, 20}, {20, 28}, {{20, 22}}, TileCode::DoorClosedNS, {{20, 20}, {20, 21}}},
        {"the same cell", {20, 20}, {20, 20}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lays the floor afresh so that the last case's blocker does not stop this flight.
        openMap(1, 1, 78, 78);
        for (const Position b : c.blockers) level.tiles[cellIndex(b.x, b.y)] = c.blocker;
        // Frames pile up in the watcher, so the count below needs an empty start.
        watcher.frames.clear();
        missileFlight(c.from, c.to, renderScreen);
        EXPECT_EQ(watcher.flight(), c.cells);
        EXPECT_EQ(watcher.frames.size(), c.cells.size()) << "one pause per cell, one star in each";
        for (int row = 1; row <= 44; ++row) EXPECT_EQ(screenRow(row).find('*'), std::string::npos) << "erased";
    }
}

TEST_F(MissileFlight, KeysPressedDuringAFlightAreDropped) {
    watcher.pushKeys({"a", "b"});
    watcher.waitForKey();  // "a" is pressed while the missile flies
    missileFlight({20, 20}, {40, 20}, renderScreen);
    EXPECT_EQ(watcher.pendingKeys(), 1u) << "the pressed key is dropped, the next is still to be typed";
    // Twenty cells from x 20 to 39, with the target at 40 left out.
    EXPECT_EQ(watcher.frames.size(), 20u);
    // Twenty pauses of 10 ms make 200, and the twenty polls add 1 ms each.
    EXPECT_DOUBLE_EQ(timerSeconds() * 1000, 200 + 20) << "10 ms a frame, and one empty poll each";

    // A long flight does not add up its polls into pressing the script's next key.
    missileFlight({1, 1}, {78, 78}, renderScreen);
    // Each of these flights crosses 77 cells and polls at every one, yet "b" must still be waiting
    // afterwards.
    missileFlight({1, 78}, {78, 1}, renderScreen);
    EXPECT_EQ(watcher.pendingKeys(), 1u);
}
