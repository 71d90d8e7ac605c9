#include "display/maps.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
// which reaches the page a pixel row at a time: the same pixels as drawing
// some 13,000 small boxes, for a few hundred calls to the screen.
template <MapLayout M>
class MapPicture {
public:
    // Repainted only when a cell's colour or the player's place differs from
    // the last picture: a step mostly draws the same map twice.
    void paint() {
        bool same = known_ && player.x == playerX_ && player.y == playerY_;
        for (int x = 0; x < kMapSize; ++x) {
            for (int y = 0; y < kMapSize; ++y) {
                const std::uint32_t c = cellColor(x, y);
                std::uint32_t& was = colors_[static_cast<std::size_t>(x * kMapSize + y)];
                same = same && c == was;
                was = c;
            }
        }
        if (same) return;
        known_ = true;
        playerX_ = player.x;
        playerY_ = player.y;
        for (auto& row : pixels_) row.fill(kFrame);  // where no square reaches, the frame shows
        for (int x = 0; x < kMapSize; ++x) {
            for (int y = 0; y < kMapSize; ++y) {
                const std::uint32_t c = colors_[static_cast<std::size_t>(x * kMapSize + y)];
                if (c != kNoSquare) square(x, y, c);
            }
        }
        // Drawn after every cell, the player's square ends on top of them all.
        square(player.x, player.y, kPlayerSquare);
    }

    void draw() const {
        for (int v = 0; v < kSide; ++v)
            drawPixelRow(M.originX - M.half, M.originY - M.half + v, pixels_[static_cast<std::size_t>(v)]);
    }

private:
    static constexpr int kSquare = 2 * M.half + 1;
    static constexpr int kSide = M.scale * (kMapSize - 1) + kSquare;
    // No colour a map square has (they are 0xRRGGBB): the cell draws no square.
    static constexpr std::uint32_t kNoSquare = 0xFFFFFFFF;

    // The colour of the last square a cell draws, an item's over its floor's.
    static std::uint32_t cellColor(int x, int y) {
        const int i = cellIndex(x, y);
        if (level.explored[i] != 1) return kUnexplored;
        if (level.floorItems[i].category > 0) return kItemSquare;
        if (const TileRow* tile = tileRow(level.tiles[i])) return tile->mapColor;
        return kNoSquare;
    }

    void square(int x, int y, std::uint32_t color) {
        for (int v = 0; v < kSquare; ++v)
            std::fill_n(pixels_[static_cast<std::size_t>(y * M.scale + v)].begin() + x * M.scale, kSquare, color);
    }

    std::array<std::array<std::uint32_t, kSide>, kSide> pixels_{};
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
