#include "display/maps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/map_view.h"
#include "display/messages.h"
#include "shell/screen.h"
#include "state/records.h"

namespace {

constexpr std::uint32_t kUnexplored = 0x000000, kItemSquare = 0xFFFF00, kPlayerSquare = 0x00FF00;
constexpr std::uint32_t kFrame = 0x964514;
constexpr std::uint32_t kYellow = 0xFFFF00, kWhite = 0xFFFFFF, kBlack = 0x000000, kFullMapBack = 0x120A8F;

struct SquareColor {
    std::int32_t tile;
    std::uint32_t color;
};

constexpr std::array kSquareColors = std::to_array<SquareColor>({
    {TileCode::Wall, 0xFFFFFF},
    {TileCode::SecretWall, 0xFFFFFF},
    {TileCode::DoorClosedNS, 0xD2B48C},
    {TileCode::DoorClosedEW, 0xD2B48C},
    {TileCode::DoorOpenEW, 0x808069},
    {TileCode::DoorOpenNS, 0x808069},
    {TileCode::Water, 0x0000FF},
    {TileCode::Floor, 0x808069},
    {TileCode::StairsUp, 0xFF8000},
    {TileCode::StairsDown, 0xFF8000},
});

struct MapLayout {
    int scale, half, originX, originY;
    int frameLeft, frameTop, frameRight, frameBottom;
};

constexpr MapLayout kMiniMap{1, 1, 520, 358, 517, 355, 602, 440};
constexpr MapLayout kFullMap{4, 2, 165, 55, 157, 47, 489, 379};

struct LegendWord {
    std::string_view text;
    std::uint32_t color;
};

constexpr std::array kLegend = std::to_array<LegendWord>({
    {"                   Floor ", 0x808069},
    {"Water ", 0x0000FF},
    {"Wall ", 0xFFFFFF},
    {"Door ", 0xD2B48C},
    {"Stairs ", 0xFF8000},
    {"Items ", 0xFFFF00},
    {"Player ", 0x00FF00},
});

void square(int cx, int cy, int half, std::uint32_t color) {
    fillBox(cx - half, cy - half, cx + half, cy + half, color);
}

// The square of one cell without the player's square on top.
void plotCellOnly(int s, int x, int y, int ox, int oy, int h) {
    if (!onMap(x, y)) return;
    const int cx = ox + s * x, cy = oy + s * y;
    const int i = cellIndex(x, y);
    if (level.explored[i] != 1) {
        square(cx, cy, h, kUnexplored);
        return;
    }
    const auto tile = std::ranges::find(kSquareColors, level.tiles[i], &SquareColor::tile);
    if (tile != kSquareColors.end()) square(cx, cy, h, tile->color);
    if (level.floorItems[i].category > 0) square(cx, cy, h, kItemSquare);
}

void plotPlayer(int s, int ox, int oy, int h) {
    if (!onMap(player.x, player.y)) return;
    square(ox + s * player.x, oy + s * player.y, h, kPlayerSquare);
}

// Every cell in column order, then the player once: the player's square is the
// last thing each cell's plot draws, so drawing it only after the last cell
// leaves the same pixels as drawing it after every cell.
void drawMap(const MapLayout& m) {
    fillBox(m.frameLeft, m.frameTop, m.frameRight, m.frameBottom, kFrame);
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y) plotCellOnly(m.scale, x, y, m.originX, m.originY, m.half);
    plotPlayer(m.scale, m.originX, m.originY, m.half);
}

}  // namespace

void plotMapCell(int scale, int x, int y, int ox, int oy, int half) {
    plotCellOnly(scale, x, y, ox, oy, half);
    plotPlayer(scale, ox, oy, half);
}

void drawMiniMap() { drawMap(kMiniMap); }

void showFullMap() {
    setColor(kYellow, kFullMapBack);
    clearScreen();
    drawMap(kFullMap);
    setColor(kYellow, kFullMapBack);
    printCentered(2, "Current Map of Dungeon Level " + std::to_string(level.levelNumber));
    setColor(kWhite, kFullMapBack);
    printCentered(55, "Map Legend");
    locate(57, 1);
    for (const LegendWord& w : kLegend) {
        setColor(w.color, kFullMapBack);
        print(w.text);
    }
    waitKey();
    drainKeys();
    setColor(kYellow, kBlack);
    clearScreen();
    renderScreen();
}
