#include "display/maps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/map_view.h"
#include "display/messages.h"
#include "display/tiles.h"
#include "shell/platform/screen.h"
#include "state/records.h"

namespace {

constexpr std::uint32_t kUnexplored = 0x000000, kItemSquare = 0xFFFF00, kPlayerSquare = 0x00FF00;
constexpr std::uint32_t kFrame = 0x964514;
constexpr std::uint32_t kFullMapBack = 0x120A8F;

// The tiles' square colours spread out by tile code, so a cell's colour is one read.
struct SquareEntry {
    bool drawn = false;
    std::uint32_t color = kUnexplored;
};
constexpr int kHighestTile = TileCode::Water;

constexpr std::array<SquareEntry, kHighestTile + 1> spreadSquareColors() {
    std::array<SquareEntry, kHighestTile + 1> byTile{};
    for (const TileRow& row : kTiles) byTile[static_cast<std::size_t>(row.code)] = {true, row.mapColor};
    return byTile;
}
constexpr std::array<SquareEntry, kHighestTile + 1> kSquareByTile = spreadSquareColors();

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

constexpr std::uint32_t mapColorOf(std::int32_t tile) { return tileRow(tile)->mapColor; }

constexpr std::array kLegend = std::to_array<LegendWord>({
    {"                   Floor ", mapColorOf(TileCode::Floor)},
    {"Water ", mapColorOf(TileCode::Water)},
    {"Wall ", mapColorOf(TileCode::Wall)},
    {"Door ", mapColorOf(TileCode::DoorClosedNS)},
    {"Stairs ", mapColorOf(TileCode::StairsUp)},
    {"Items ", kItemSquare},
    {"Player ", kPlayerSquare},
});

void square(int cx, int cy, int half, std::uint32_t color) {
    fillBox(cx - half, cy - half, cx + half, cy + half, color);
}

constexpr std::uint32_t kNoSquare = 0xFF000000;  // no 24-bit colour has these bits

// The colour a cell's squares leave on top: the item square over the tile
// square, which covers it exactly; kNoSquare when the cell draws none.
std::uint32_t topSquareColor(int x, int y) {
    const int i = cellIndex(x, y);
    if (level.explored[i] != 1) return kUnexplored;
    if (level.floorItems[i].category > 0) return kItemSquare;
    const std::int32_t tile = level.tiles[i];
    if (tile < 0 || tile > kHighestTile) return kNoSquare;
    const SquareEntry& entry = kSquareByTile[static_cast<std::size_t>(tile)];
    return entry.drawn ? entry.color : kNoSquare;
}

// Drawn square by square, a map overdraws most of every square, and the
// player's square after every cell. What is left at a pixel is the last square
// drawn over it, so the map is worked out pixel row by pixel row from the
// cells and written a row at a time; then the player's square goes on top.
// A pixel no square reaches keeps the frame colour under it.
template <int Scale, int Half>
class MapPicture {
public:
    void draw(int left, int top) {
        for (int x = 0; x < kMapSize; ++x)
            for (int y = 0; y < kMapSize; ++y) top_[cell(x, y)] = topSquareColor(x, y);
        std::array<std::uint32_t, kSide> row{};
        for (int v = 0; v < kSide; ++v) {
            const int y = std::min(v / Scale, kMapSize - 1);
            for (int u = 0; u < kSide; ++u) {
                // The square of the cell at or just before the pixel always covers
                // it and is the last drawn there, unless that cell draws none.
                const std::uint32_t own = top_[cell(std::min(u / Scale, kMapSize - 1), y)];
                const std::uint32_t color = own != kNoSquare ? own : lastSquareOver(u, v);
                row[static_cast<std::size_t>(u)] = color != kNoSquare ? color : kFrame;
            }
            drawPixelRow(left, top + v, row);
        }
    }

private:
    static constexpr int kSquare = 2 * Half + 1;
    static constexpr int kSide = Scale * (kMapSize - 1) + kSquare;

    // Row-major here, as the pixels are walked.
    static std::size_t cell(int x, int y) { return static_cast<std::size_t>(y * kMapSize + x); }

    // Cells are drawn x-major, so the last square over a pixel is that of the
    // highest column, then the highest row, among the cells whose squares reach it.
    std::uint32_t lastSquareOver(int u, int v) const {
        const int lastX = std::min(u / Scale, kMapSize - 1), firstX = std::max(0, (u - 2 * Half + Scale - 1) / Scale);
        const int lastY = std::min(v / Scale, kMapSize - 1), firstY = std::max(0, (v - 2 * Half + Scale - 1) / Scale);
        for (int x = lastX; x >= firstX; --x) {
            for (int y = lastY; y >= firstY; --y) {
                const std::uint32_t color = top_[cell(x, y)];
                if (color != kNoSquare) return color;
            }
        }
        return kNoSquare;
    }

    std::array<std::uint32_t, kMapSize * kMapSize> top_{};
};

template <int Scale, int Half>
void drawMap(const MapLayout& m) {
    static_assert(Scale > 0 && Half >= 0 && 2 * Half + 1 >= Scale, "squares leave no gaps");
    static MapPicture<Scale, Half> picture;
    fillBox(m.frameLeft, m.frameTop, m.frameRight, m.frameBottom, kFrame);
    picture.draw(m.originX - Half, m.originY - Half);
    square(m.originX + Scale * player.x, m.originY + Scale * player.y, Half, kPlayerSquare);
}

}  // namespace

void plotMapCell(int scale, int x, int y, int ox, int oy, int half) {
    if (onMap(x, y)) {
        const std::uint32_t color = topSquareColor(x, y);
        if (color != kNoSquare) square(ox + scale * x, oy + scale * y, half, color);
    }
    square(ox + scale * player.x, oy + scale * player.y, half, kPlayerSquare);
}

void drawMiniMap() { drawMap<kMiniMap.scale, kMiniMap.half>(kMiniMap); }

void showFullMap() {
    setColor(color::Yellow, kFullMapBack);
    clearScreen();
    drawMap<kFullMap.scale, kFullMap.half>(kFullMap);
    setColor(color::Yellow, kFullMapBack);
    printCentered(2, "Current Map of Dungeon Level " + std::to_string(level.levelNumber));
    setColor(color::White, kFullMapBack);
    printCentered(55, "Map Legend");
    locate(57, 1);
    for (const LegendWord& w : kLegend) {
        setColor(w.color, kFullMapBack);
        print(w.text);
    }
    waitAnyKey();
    setColor(color::Yellow, color::Black);
    clearScreen();
    renderScreen();
}
