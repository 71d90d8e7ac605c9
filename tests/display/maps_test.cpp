#include "display/maps.h"

#include <algorithm>

#include "display/map_view.h"
#include "test_support.h"

namespace {

class Maps : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 78, 78);
        player.x = 10;
        player.y = 12;
    }
    static std::uint32_t pixel(int x, int y) { return page(0).pixels[static_cast<std::size_t>(y * 640 + x)]; }
    static void explore(int x, int y, std::int32_t tile) {
        level.tiles[cellIndex(x, y)] = tile;
        level.explored[cellIndex(x, y)] = 1;
    }
    static void putItem(int x, int y) { level.floorItems[cellIndex(x, y)].category = ItemCategory::Potion; }
    // Both maps as drawn against the same maps drawn square by square.
    void comparePlottingEveryCell();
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
        level.explored[cellIndex(c.x, c.y)] = c.explored ? 1 : 0;
        if (c.item) putItem(c.x, c.y);
    }
    drawMiniMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pixel(519 + c.x, 357 + c.y), c.color);
    }
    // Nothing lies below row 79 or right of column 79 to cover those edges.
    EXPECT_EQ(pixel(519 + 43, 359 + 79), 0xFFFFFFu);
    EXPECT_EQ(pixel(521 + 79, 357 + 40), 0x808069u);
    // The player's square is drawn last and whole.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(pixel(530 + dx, 370 + dy), 0x00FF00u);
    EXPECT_EQ(pixel(517, 355), 0x964514u);
    EXPECT_EQ(pixel(602, 440), 0x964514u);
    EXPECT_EQ(pixel(518, 356), 0x964514u);
    EXPECT_EQ(pixel(603, 441), 0x000000u);
}

namespace {

// Random tiles, some without a square, and items; a plain hall in the middle.
void mixedLevel() {
    const std::int32_t tiles[] = {TileCode::Wall, TileCode::Floor, TileCode::Water, TileCode::StairsUp,
                                  TileCode::DoorClosedEW, TileCode::DoorOpenNS, 10};
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 80; ++y) {
            level.tiles[cellIndex(x, y)] = tiles[randomRange(0, 6)];
            level.explored[cellIndex(x, y)] = randomRange(0, 3) > 0 ? 1 : 0;
            if (randomRange(0, 9) == 0) level.floorItems[cellIndex(x, y)].category = ItemCategory::Potion;
        }
    }
    for (int x = 40; x <= 60; ++x) {
        for (int y = 20; y <= 40; ++y) {  // a plain hall: large patches of one colour
            level.tiles[cellIndex(x, y)] = TileCode::Floor;
            level.explored[cellIndex(x, y)] = 1;
            level.floorItems[cellIndex(x, y)].category = 0;
        }
    }
}

// One colour everywhere: the largest patches there are.
void exploredFloor() {
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 80; ++y) {
            level.tiles[cellIndex(x, y)] = TileCode::Floor;
            level.explored[cellIndex(x, y)] = 1;
        }
    }
}

// Explored cells that draw no square, here and there an item on them.
void squarelessCells() {
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 80; ++y) {
            level.tiles[cellIndex(x, y)] = (x + y) % 3 == 0 ? 10 : (x * y) % 7 == 0 ? TileCode::Water : 12;
            level.explored[cellIndex(x, y)] = x % 9 != 4 ? 1 : 0;
            if ((x + 2 * y) % 11 == 0) level.floorItems[cellIndex(x, y)].category = ItemCategory::Potion;
        }
    }
}

}  // namespace

TEST_F(Maps, BothMapsMatchPlottingEveryCellInTurn) {
    const std::pair<const char*, void (*)()> levels[] = {
        {"mixed", mixedLevel}, {"explored floor", exploredFloor}, {"squareless cells", squarelessCells},
        {"nothing explored", [] {}},
    };
    for (const auto& [what, build] : levels) {
        for (const Position p : {Position{79, 0}, Position{0, 79}, Position{33, 47}}) {
            SCOPED_TRACE(std::string(what) + " with the player at " + std::to_string(p.x) + "," + std::to_string(p.y));
            openMap(1, 1, 78, 78);
            build();
            player.x = p.x;
            player.y = p.y;
            comparePlottingEveryCell();
        }
    }
}

void Maps::comparePlottingEveryCell() {
    auto samePage = [](const Page& a, const Page& b) {
        return a.pixels == b.pixels && std::equal(a.cells.begin(), a.cells.end(), b.cells.begin(),
                                                  [](const TextCell& p, const TextCell& q) {
                                                      return p.glyph == q.glyph && p.fg == q.fg && p.bg == q.bg;
                                                  });
    };

    resetScreen();
    drawMiniMap();
    const Page mini = page(0);
    resetScreen();
    fillBox(517, 355, 602, 440, 0x964514);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 80; ++y) plotMapCell(1, x, y, 520, 358, 1);
    EXPECT_TRUE(samePage(mini, page(0))) << "mini-map";

    resetScreen();
    EXPECT_THROW(showFullMap(), KeyScriptExhausted);
    const Page full = page(0);
    resetScreen();
    setColor(0xFFFF00, 0x120A8F);
    clearScreen();
    fillBox(157, 47, 489, 379, 0x964514);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 80; ++y) plotMapCell(4, x, y, 165, 55, 2);
    for (int y = 47; y <= 379; ++y)
        for (int x = 157; x <= 489; ++x)
            ASSERT_EQ(full.pixels[static_cast<std::size_t>(y * 640 + x)], page(0).pixels[static_cast<std::size_t>(y * 640 + x)])
                << "full map at " << x << "," << y;
    // Text rows 7 to 47 hold nothing but the frame and the map: no square
    // covers a whole text cell, so they read back as the frame.
    for (int row = 7; row <= 47; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + column - 1);
            ASSERT_EQ(full.cells[i].glyph, page(0).cells[i].glyph) << row << "," << column;
            ASSERT_EQ(full.cells[i].fg, page(0).cells[i].fg) << row << "," << column;
            ASSERT_EQ(full.cells[i].bg, page(0).cells[i].bg) << row << "," << column;
        }
    }
}

TEST_F(Maps, FullMapShowsTheLevelWithItsLegend) {
    level.levelNumber = 7;
    explore(20, 20, TileCode::Floor);
    explore(21, 20, TileCode::Water);
    putItem(21, 20);
    putItem(22, 20);  // not explored: no square
    EXPECT_THROW(showFullMap(), KeyScriptExhausted);  // stopped while it waits for a key

    const std::string title = "Current Map of Dungeon Level 7";
    EXPECT_EQ(screenRow(2).substr(24, title.size()), title);
    EXPECT_EQ(screenCell(2, 25).fg, 0xFFFF00u);
    EXPECT_EQ(screenCell(2, 25).bg, 0x120A8Fu);
    EXPECT_EQ(screenRow(55).substr(34, 10), "Map Legend");
    EXPECT_EQ(screenCell(55, 35).fg, 0xFFFFFFu);
    EXPECT_EQ(screenRow(57).substr(0, 62),
              "                   Floor Water Wall Door Stairs Items Player  ") << "and then blank";
    const std::pair<int, std::uint32_t> words[] = {{20, 0x808069}, {26, 0x0000FF}, {32, 0xFFFFFF}, {37, 0xD2B48C},
                                                   {42, 0xFF8000}, {49, 0xFFFF00}, {55, 0x00FF00}};
    for (const auto& [column, color] : words) {
        EXPECT_EQ(screenCell(57, column).fg, color) << column;
        EXPECT_EQ(screenCell(57, column).bg, 0x120A8Fu);
    }

    EXPECT_EQ(pixel(0, 0), 0x120A8Fu);
    EXPECT_EQ(pixel(157, 47), 0x964514u);
    EXPECT_EQ(pixel(489, 379), 0x964514u);
    EXPECT_EQ(pixel(165 + 80, 55 + 80), 0x808069u);       // centre of (20, 20)
    EXPECT_EQ(pixel(165 + 80 - 2, 55 + 80 - 2), 0x808069u);  // its corner
    EXPECT_EQ(pixel(165 + 84, 55 + 80), 0xFFFF00u);       // the item on the water
    EXPECT_EQ(pixel(165 + 88, 55 + 80), 0x000000u);       // an item on unexplored ground
    EXPECT_EQ(pixel(165 + 40, 55 + 48), 0x00FF00u);       // the player
    EXPECT_EQ(pixel(165 + 40 + 2, 55 + 48 + 2), 0x00FF00u);
}

TEST_F(Maps, FullMapClosesOnAKeyBackToTheMainScreen) {
    keys.pushKeys({"a", "b"});
    player.maxHitPoints = 10;
    player.hitPoints = 10;
    showFullMap();
    EXPECT_EQ(keys.pendingKeys(), 1u) << "the closing key is taken, the next is still to come";
    EXPECT_EQ(screenCell(12 - viewTop(12) + 1, 11).glyph, 0x01);
    EXPECT_EQ(pixel(0, 0), 0x000000u);
}
