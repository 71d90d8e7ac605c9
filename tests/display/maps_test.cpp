/*
 * Checks the pixels of a mini-map and of a full-screen map, both painted as one small square per
 * map cell. A test writes tiles, explored flags and items straight into the global level, draws,
 * and reads colours back from page 0. Neighbouring squares overlap, so the sampled pixels are
 * chosen by paint order. The last test instead repaints the squares one by one on page 1 and
 * compares the two pages. showFullMap waits for a key, so the tests that call it directly let an
 * empty key script end it with KeyScriptExhausted.
 */
#include "display/maps.h"

#include "display/map_view.h"
#include "shell/command_loop.h"
#include "test_support.h"

namespace {

class Maps : public GameTest {
protected:
    // The base SetUp comes first so that the map and position set here stand. Expected pixels are
    // worked out from the player at (10, 12): its mini-map square is centred on 520 + 10 = 530 and
    // 358 + 12 = 370.
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 78, 78);
        player.x = 10;
        player.y = 12;
    }
    // A page is stored row by row, 640 pixels to a row, so pixel (2, 1) is element 642. The
    // coordinates are not checked here: an x of 640 would read the first pixel of the next row.
    static std::uint32_t pixel(int x, int y) { return page(0).pixels[static_cast<std::size_t>(y * 640 + x)]; }
    // Sets the flag together with the tile, since an unexplored cell comes out black whatever its
    // tile.
    static void explore(int x, int y, std::int32_t tile) {
        level.tiles[cellIndex(x, y)] = tile;
        level.explored[cellIndex(x, y)] = 1;
    }
    // Leaves the explored flag alone, so that an item can also be put on unexplored ground.
    static void putItem(int x, int y) { level.floorItems[cellIndex(x, y)].category = ItemCategory::Potion; }
};

}  // namespace

TEST_F(Maps, MiniMapColoursExploredCells) {
    struct Case {
        const char* what;
        int x, y;
        std::int32_t tile;
        bool explored, item;
        std::uint32_t color;
    };
    // These rows all go into one level before a single draw, so no cell may be used twice, and
    // neighbours matter: (51, 8) supplies the colour that (51, 9) shows. An item hides its tile,
    // but being unexplored hides both.
    const Case cases[] = {
        {"wall", 30, 5, TileCode::Wall, true, false, 0xFFFFFF},
        {"secret wall", 31, 5, TileCode::SecretWall, true, false, 0xFFFFFF},
        {"floor", 32, 5, TileCode::Floor, true, false, 0x808069},
        {"stairs up", 33, 5, TileCode::StairsUp, true, false, 0xFF8000},
        {"stairs down", 34, 5, TileCode::StairsDown, true, false, 0xFF8000},
        {"closed door", 35, 5, TileCode::DoorClosedNS, true, false, 0xD2B48C},
        {"closed door", 36, 5, TileCode::DoorClosedEW, true, false, 0xD2B48C},
        {"open door", 37, 5, TileCode::DoorOpenEW, true, false, 0x808069},
        {"open door", 38, 5, TileCode::DoorOpenNS, true, false, 0x808069},
        {"water", 39, 5, TileCode::Water, true, false, 0x0000FF},
        {"item over the tile", 40, 5, TileCode::Water, true, true, 0xFFFF00},
        {"unexplored", 41, 5, TileCode::Floor, false, false, 0x000000},
        {"unexplored item", 42, 5, TileCode::Floor, false, true, 0x000000},
        {"last row", 43, 79, TileCode::Wall, true, false, 0xFFFFFF},
        {"last column", 79, 40, TileCode::Floor, true, false, 0x808069},
        {"an item on a tile without a square", 50, 9, 10, true, true, 0xFFFF00},
        // Without an item it draws nothing, and the square of the cell above shows.
        {"water above", 51, 8, TileCode::Water, true, false, 0x0000FF},
        {"a tile without a square", 51, 9, 12, true, false, 0x0000FF},
    };
    for (const Case& c : cases) {
        level.tiles[cellIndex(c.x, c.y)] = c.tile;
        // Written for both outcomes, so an unexplored case does not depend on the flag's earlier
        // value.
        level.explored[cellIndex(c.x, c.y)] = c.explored ? 1 : 0;
        if (c.item) putItem(c.x, c.y);
    }
    drawMiniMap();
    // Squares are three pixels wide but only one apart, so most of each is covered by later
    // neighbours. The top-left pixel is not: (30, 5) starts at (549, 362), while the next column
    // starts at x = 550 and the next row at y = 363.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pixel(519 + c.x, 357 + c.y), c.color);
    }
    // Nothing lies below row 79 or right of column 79 to cover those edges.
    EXPECT_EQ(pixel(519 + 43, 359 + 79), 0xFFFFFFu);
    // The square of column 79 is centred on x = 520 + 79 = 599 and so ends at 600.
    EXPECT_EQ(pixel(521 + 79, 357 + 40), 0x808069u);
    // The player's square is drawn last and whole.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(pixel(530 + dx, 370 + dy), 0x00FF00u);
    // The squares of cells 0 to 79 span 519 to 600 across and 357 to 438 down. The frame shows for
    // two pixels around them, up to (602, 440), so (603, 441) is already outside.
    EXPECT_EQ(pixel(517, 355), 0x964514u);
    EXPECT_EQ(pixel(602, 440), 0x964514u);
    EXPECT_EQ(pixel(518, 356), 0x964514u);
    EXPECT_EQ(pixel(603, 441), 0x000000u);
}

TEST_F(Maps, FullMapSquaresOverlapWithTheLaterOnTop) {
    // Five-pixel squares four pixels apart share their edges; cells go column
    // by column, each column from the top, so the later cell shows there.
    explore(20, 20, TileCode::Floor);
    explore(21, 20, TileCode::Water);
    explore(20, 21, TileCode::Wall);
    explore(21, 21, TileCode::StairsUp);
    // This square is centred on x = 165 + 116 = 281 and reaches 283, which is also the left edge
    // of (30, 30). That cell paints nothing, so the blue edge survives and its own middle, x =
    // 285, keeps the frame colour.
    explore(29, 30, TileCode::Water);
    explore(30, 30, 10);  // a tile without a square
    explore(40, 30, 10);
    // Only the item gives this cell a square; (30, 30) has the same tile and stays bare.
    putItem(40, 30);
    // No key is scripted, so the wait after drawing throws, and the finished map stays on the page
    // for the checks.
    EXPECT_THROW(showFullMap(), KeyScriptExhausted);
    struct Case {
        const char* what;
        int x, y;
        std::uint32_t color;
    };
    // Cell n is centred four times n pixels from the origin and reaches two to each side. Thus 82
    // is both the right edge of column 20 (80 + 2) and the left edge of column 21 (84 - 2). The
    // player's corner at (42, 50) is shared with cell (11, 13) in the same way, which would cover
    // it if the player were not drawn last.
    const Case cases[] = {
        {"centre of a cell", 165 + 80, 55 + 80, 0x808069},
        {"edge shared with the next column", 165 + 82, 55 + 80, 0x0000FF},
        {"edge shared with the next row", 165 + 80, 55 + 82, 0xFFFFFF},
        {"corner of four cells", 165 + 82, 55 + 82, 0xFF8000},
        {"inside the last of them", 165 + 85, 55 + 85, 0xFF8000},
        {"unexplored next to them", 165 + 88, 55 + 80, 0x000000},
        {"the middle of a cell without a square shows the frame", 165 + 120, 55 + 120, 0x964514},
        {"its edge shows the square drawn before it", 165 + 118, 55 + 120, 0x0000FF},
        {"an item on a tile without a square", 165 + 160, 55 + 120, 0xFFFF00},
        {"the player's square, drawn last", 165 + 40 + 2, 55 + 48 + 2, 0x00FF00},
        {"the top-left corner of the map", 163, 53, 0x000000},
        {"the frame around it", 162, 52, 0x964514},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pixel(c.x, c.y), c.color);
    }
    // The squares cover no whole text cell: the rows of the map read back as the frame.
    EXPECT_EQ(screenCell(20, 30).glyph, ' ');
    // This text cell spans pixels 232 to 239 across and 152 to 159 down, well inside the map. A
    // five-pixel square cannot fill its eight pixels, but the frame's fill does.
    EXPECT_EQ(screenCell(20, 30).bg, 0x964514u);
}

TEST_F(Maps, FullMapShowsTheLevelWithItsLegend) {
    level.levelNumber = 7;
    explore(20, 20, TileCode::Floor);
    explore(21, 20, TileCode::Water);
    putItem(21, 20);
    putItem(22, 20);                                  // not explored: no square
    EXPECT_THROW(showFullMap(), KeyScriptExhausted);  // stopped while it waits for a key

    // screenRow returns a string indexed from 0, while screenCell counts columns from 1, so index
    // 24 is column 25. The 30 characters are centred: (80 - 30) / 2 = 25.
    const std::string title = "Current Map of Dungeon Level 7";
    EXPECT_EQ(screenRow(2).substr(24, title.size()), title);
    EXPECT_EQ(screenCell(2, 25).fg, 0xFFFF00u);
    EXPECT_EQ(screenCell(2, 25).bg, 0x120A8Fu);
    EXPECT_EQ(screenRow(55).substr(34, 10), "Map Legend");
    EXPECT_EQ(screenCell(55, 35).fg, 0xFFFFFFu);
    EXPECT_EQ(screenRow(57).substr(0, 62), "                   Floor Water Wall Door Stairs Items Player  ")
        << "and then blank";
    // The first column of each legend word: 19 blanks put Floor in column 20, and Water follows at
    // 20 + 5 + 1 = 26.
    const std::pair<int, std::uint32_t> words[] = {{20, 0x808069}, {26, 0x0000FF}, {32, 0xFFFFFF}, {37, 0xD2B48C},
                                                   {42, 0xFF8000}, {49, 0xFFFF00}, {55, 0x00FF00}};
    for (const auto& [column, color] : words) {
        EXPECT_EQ(screenCell(57, column).fg, color) << column;
        EXPECT_EQ(screenCell(57, column).bg, 0x120A8Fu);
    }

    EXPECT_EQ(pixel(0, 0), 0x120A8Fu);
    EXPECT_EQ(pixel(157, 47), 0x964514u);
    EXPECT_EQ(pixel(489, 379), 0x964514u);
    EXPECT_EQ(pixel(165 + 80, 55 + 80), 0x808069u);          // centre of (20, 20)
    // The unexplored neighbours above and to the left paint this pixel black first; the cell's own
    // square must come later to cover them.
    EXPECT_EQ(pixel(165 + 80 - 2, 55 + 80 - 2), 0x808069u);  // its corner
    EXPECT_EQ(pixel(165 + 84, 55 + 80), 0xFFFF00u);          // the item on the water
    EXPECT_EQ(pixel(165 + 88, 55 + 80), 0x000000u);          // an item on unexplored ground
    EXPECT_EQ(pixel(165 + 40, 55 + 48), 0x00FF00u);          // the player
    EXPECT_EQ(pixel(165 + 40 + 2, 55 + 48 + 2), 0x00FF00u);
}

TEST_F(Maps, TheMapCommandClosesOnAKeyBackToTheMainScreen) {
    keys.pushKeys({"a", "b"});
    player.maxHitPoints = 10;
    player.hitPoints = 10;
    dispatchCommand("x");
    EXPECT_EQ(keys.pendingKeys(), 1u) << "the closing key is taken, the next is still to come";
    // Column 11 is x + 1, and the row is counted from the top of the scrolled view, so the
    // player's glyph must be back in its place on the main screen.
    EXPECT_EQ(screenCell(12 - viewTop(12) + 1, 11).glyph, 0x01);
    EXPECT_EQ(pixel(0, 0), 0x000000u);
}

// On a level where every explored cell has a square (as in play), both maps
// show exactly what drawing the frame and then each cell's squares in turn
// shows, square by square as the rules give them.
TEST_F(Maps, BothMapsShowWhatDrawingEachSquareInTurnShows) {
    const std::int32_t tiles[] = {TileCode::Wall,         TileCode::SecretWall, TileCode::Floor,
                                  TileCode::StairsUp,     TileCode::StairsDown, TileCode::DoorClosedNS,
                                  TileCode::DoorClosedEW, TileCode::DoorOpenEW, TileCode::DoorOpenNS,
                                  TileCode::Water};
    // A fixed seed gives the same level on each run, so a mismatch can be reproduced. The unsigned
    // arithmetic wraps without undefined behaviour, and the result is taken from the upper bits
    // because the low bits of such a generator repeat quickly.
    std::uint32_t state = 2026;
    const auto next = [&](std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 80; ++y) {
            level.tiles[cellIndex(x, y)] = tiles[next(10)];
            // About two cells in three are explored and one in eight gets an item, independently,
            // so items also fall on unexplored cells.
            level.explored[cellIndex(x, y)] = next(3) != 0 ? 1 : 0;
            if (next(8) == 0) putItem(x, y);
        }
    }
    player.x = 79;  // at an edge, so that its square meets the last squares
    player.y = 41;
    // The order of the tests is the rule: unexplored beats item, item beats tile. The table is
    // indexed by tile code and ends at 11, so it serves the ten codes placed above; a code of 12
    // would read past its end.
    const auto colorOf = [](int x, int y) -> std::uint32_t {
        if (level.explored[cellIndex(x, y)] != 1) return 0x000000;
        if (level.floorItems[cellIndex(x, y)].category > 0) return 0xFFFF00;
        const std::uint32_t byTile[] = {0,        0xFFFFFF, 0xFFFFFF, 0x808069, 0xFF8000, 0xFF8000,
                                        0xD2B48C, 0xD2B48C, 0x808069, 0x808069, 0,        0x0000FF};
        return byTile[level.tiles[cellIndex(x, y)]];
    };
    // A cell's centre is (ox + scale * x, oy + scale * y), and half is how far its square reaches
    // to each side: 3 pixels wide for the mini-map, 5 for the full map.
    struct Map {
        const char* name;
        int scale, half, ox, oy, frameLeft, frameTop, frameRight, frameBottom;
        void (*draw)();
    };
    const Map maps[] = {
        {"mini-map", 1, 1, 520, 358, 517, 355, 602, 440, [] { drawMiniMap(); }},
        {"full map", 4, 2, 165, 55, 157, 47, 489, 379, [] { EXPECT_THROW(showFullMap(), KeyScriptExhausted); }},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Map& m : maps) {
            SCOPED_TRACE(m.name);
            // The second pass moves the player, which draws the same squares anew.
            if (pass == 1) player.x = 3;
            // Page 0 takes the map under test and page 1 the reference, so neither can paint over
            // the other.
            setWorkPage(0);
            m.draw();
            setWorkPage(1);
            fillBox(m.frameLeft, m.frameTop, m.frameRight, m.frameBottom, 0x964514);
            const auto square = [&](int x, int y, std::uint32_t color) {
                const int cx = m.ox + m.scale * x, cy = m.oy + m.scale * y;
                fillBox(cx - m.half, cy - m.half, cx + m.half, cy + m.half, color);
            };
            for (int x = 0; x < 80; ++x) {
                for (int y = 0; y < 80; ++y) {
                    square(x, y, colorOf(x, y));
                    // Painting this after each cell ends the same as painting it once at the end,
                    // because the last copy covers exactly the pixels of the earlier ones.
                    square(player.x, player.y, 0x00FF00);
                }
            }
            setWorkPage(0);
            int differing = 0;
            // The reference paints nothing outside the frame, so only that area is compared.
            // Counting the differences gives one failure per map instead of up to 333 * 333 for
            // the full one.
            for (int y = m.frameTop; y <= m.frameBottom; ++y)
                for (int x = m.frameLeft; x <= m.frameRight; ++x)
                    differing += page(0).pixels[static_cast<std::size_t>(y * 640 + x)] !=
                                 page(1).pixels[static_cast<std::size_t>(y * 640 + x)];
            EXPECT_EQ(differing, 0);
        }
    }
}
