#include "display/maps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "catalog/tiles.h"
#include "display/messages.h"
#include "platform/screen.h"
#include "state/records.h"

namespace {

constexpr std::uint32_t kUnexplored = 0x000000, kItemSquare = 0xFFFF00, kPlayerSquare = 0x00FF00;
constexpr std::uint32_t kFrame = 0x964514;
constexpr std::uint32_t kFullMapBack = 0x120A8F;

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

// The squares go in the order of the rules onto a picture of the map alone,
// which reaches the page as one box of pixels: the same pixels as drawing
// some 13,000 small boxes, for one call to the screen.
template <MapLayout M>
class MapPicture {
public:
    // Repainted only when a cell's colour or the player's place differs from
    // the last picture: a step mostly draws the same map twice.
    void paint() {
        // Without a branch a cell: which cells are explored or hold items
        // follows no pattern a branch predictor could learn.
        std::uint32_t differ = 0;
        bool everyCellASquare = true;
        for (int x = 0; x < kMapSize; ++x) {
            std::uint32_t* column = colors_.data() + static_cast<std::size_t>(x) * kMapSize;
            // Most of a level is unexplored for most of the game: a column of it
            // at once, and without looking at its tiles and items.
            if (std::memcmp(&level.explored[cellIndex(x, 0)], kNoneExplored.data(), sizeof kNoneExplored) == 0) {
                for (int y = 0; y < kMapSize; ++y) {
                    differ |= column[y] ^ kUnexplored;
                    column[y] = kUnexplored;
                }
                continue;
            }
            for (int y = 0; y < kMapSize; ++y) {
                const std::uint32_t c = cellColor(x, y);
                differ |= c ^ column[y];
                everyCellASquare &= c != kNoSquare;
                column[y] = c;
            }
        }
        if (known_ && player.x == playerX_ && player.y == playerY_ && differ == 0) return;
        known_ = true;
        playerX_ = player.x;
        playerY_ = player.y;
        if (everyCellASquare) {
            lastSquares();
        } else {
            pixels_.fill(kFrame);  // where no square reaches, the frame shows
            for (int x = 0; x < kMapSize; ++x) {
                for (int y = 0; y < kMapSize; ++y) {
                    const std::uint32_t c = colors_[static_cast<std::size_t>(x * kMapSize + y)];
                    if (c != kNoSquare) square(x, y, c);
                }
            }
        }
        // Drawn after every cell, the player's square ends on top of them all.
        square(player.x, player.y, kPlayerSquare);
    }

    void draw() const { drawPixelBox(M.originX - M.half, M.originY - M.half, kSide, pixels_); }

private:
    static constexpr int kSquare = 2 * M.half + 1;
    static constexpr int kSide = M.scale * (kMapSize - 1) + kSquare;
    // No colour a map square has (they are 0xRRGGBB): the cell draws no square.
    static constexpr std::uint32_t kNoSquare = 0xFFFFFFFF;
    static constexpr std::array<std::int32_t, kMapSize> kNoneExplored{};

    // The colour of the last square a cell draws, an item's over its floor's.
    static std::uint32_t cellColor(int x, int y) {
        const int i = cellIndex(x, y);
        const bool explored = level.explored[i] == 1;
        const auto tile = static_cast<std::uint32_t>(level.tiles[i]);
        const std::uint32_t square = tile < kTileColors.size() ? kTileColors[tile] : kNoSquare;
        // The items of the cells not explored are not fetched (from memory far apart): cell 0's stands in.
        const std::uint32_t shown = level.floorItems[explored ? i : 0].category > 0 ? kItemSquare : square;
        return explored ? shown : kUnexplored;
    }

    // Each tile code's square colour, kNoSquare for a code that is no tile.
    static constexpr auto kTileColors = [] {
        static_assert(std::ranges::all_of(kTiles, [](const TileRow& t) { return t.code >= 0 && t.code < 16; }));
        std::array<std::uint32_t, 16> colors{};
        colors.fill(kNoSquare);
        for (const TileRow& t : kTiles) colors[static_cast<std::size_t>(t.code)] = t.mapColor;
        return colors;
    }();

    // The picture when every cell draws a square (as in every level played):
    // squares at least a step wide leave no gap, and of those that cover a
    // pixel the last drawn is the one of the greatest x, then y, so each pixel
    // takes the colour of one cell alone.
    void lastSquares() {
        static_assert(kSquare >= M.scale);
        for (int v = 0; v < kSide; ++v) {
            const int y = std::min(v / M.scale, kMapSize - 1);
            std::uint32_t* line = pixels_.data() + static_cast<std::size_t>(v) * kSide;
            for (int u = 0; u < kSide; ++u)
                line[u] = colors_[static_cast<std::size_t>(std::min(u / M.scale, kMapSize - 1) * kMapSize + y)];
        }
    }

    void square(int x, int y, std::uint32_t color) {
        for (int v = 0; v < kSquare; ++v)
            std::fill_n(pixels_.begin() + (y * M.scale + v) * kSide + x * M.scale, kSquare, color);
    }

    std::array<std::uint32_t, static_cast<std::size_t>(kSide) * kSide> pixels_{};  // row by row
    static constexpr std::size_t kCells = static_cast<std::size_t>(kMapSize) * kMapSize;
    std::array<std::uint32_t, kCells> colors_{};
    bool known_ = false;
    int playerX_ = 0, playerY_ = 0;
};

template <MapLayout M>
void drawMap() {
    static MapPicture<M> picture;
    fillBox(M.frameLeft, M.frameTop, M.frameRight, M.frameBottom, kFrame);
    picture.paint();
    picture.draw();
}

}  // namespace

void drawMiniMap() { drawMap<kMiniMap>(); }

void showFullMap() {
    setColor(color::Yellow, kFullMapBack);
    clearScreen();
    drawMap<kFullMap>();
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
}
