#include "display/map_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "catalog/item_catalog.h"
#include "catalog/monster_catalog.h"
#include "catalog/tiles.h"
#include "display/maps.h"
#include "display/messages.h"
#include "display/sight.h"
#include "display/status_line.h"
#include "platform/screen.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kRememberedTile = 0x2F4F4F, kRememberedItem = 0xC0C0C0, kFoundTrap = 0xFF0000;
constexpr char kFoundTrapGlyph = '\xFF', kRememberedItemGlyph = '?';
constexpr char kUnknownGlyph = '\x01';

constexpr int kViewColumns = 80;
constexpr std::uint32_t kMissileColor = 0xFFFF00;
constexpr int kFrameMs = 10;
constexpr int kLowestTop = 0, kHighestTop = kMapSize - kViewRows;

const MapLook* tileLook(int code) {
    const TileRow* tile = tileRow(code);
    return tile != nullptr ? &tile->look : nullptr;
}

// A code that neither table holds is reported on the message box and drawn as glyph 1.
MapLook lookOrReported(const MapLook* look, int code) {
    if (look != nullptr) return *look;
    postMessage("Unknown tile: " + std::to_string(code));
    return {kUnknownGlyph, color::White};
}

// The topmost of the layers of one seen cell: tile, found trap, item, monster.
MapLook cellLook(int x, int y, bool visible) {
    const int i = cellIndex(x, y);
    const std::int32_t tile = level.tiles[i];
    const bool stairs = tile == TileCode::StairsUp || tile == TileCode::StairsDown;
    MapLook look = lookOrReported(tileLook(tile), tile);
    if (!stairs && !visible) look.color = kRememberedTile;
    const TrapCell& trap = level.traps[i];
    if (trap.armed == 1 && trap.found == 1) look = {kFoundTrapGlyph, kFoundTrap};
    const Item& item = level.floorItems[i];
    if (item.category != ItemCategory::Empty) {
        if (visible) {
            const std::int32_t kind = itemKind(item);
            look = lookOrReported(itemLook(kind), kind);
        } else {
            look = {kRememberedItemGlyph, kRememberedItem};
        }
    }
    if (visible) {
        if (const int slot = monsterAt(x, y); slot != 0) {
            const std::int32_t type = monsterSlot(slot).typeId;
            look = {monsterGlyph(type), monsterColor(type)};
        }
    }
    return look;
}

// The view is worked out cell by cell in column order, as the layers are
// defined, then printed row by row in runs of one colour: the same cells for
// far fewer calls to the screen.
class ViewGrid {
public:
    void clear() { drawn_.fill(0); }
    void put(int row, int column, MapLook look) {
        const std::size_t i = index(row, column);
        drawn_[i] = 1;
        looks_[i] = look;
    }
    void print() const {
        std::string run;
        for (int r = 1; r <= kViewRows; ++r) {
            for (int c = 1; c <= kViewColumns;) {
                if (drawn_[index(r, c)] == 0) {
                    // Unseen stretches are long: the next seen cell is looked for a word at a time.
                    const auto* from = drawn_.data() + index(r, c);
                    const void* seen = std::memchr(from, 1, static_cast<std::size_t>(kViewColumns - c + 1));
                    if (seen == nullptr) break;
                    c += static_cast<int>(static_cast<const std::uint8_t*>(seen) - from);
                }
                const std::uint32_t color = looks_[index(r, c)].color;
                const int start = c;
                run.clear();
                for (; c <= kViewColumns && drawn_[index(r, c)] && looks_[index(r, c)].color == color; ++c)
                    run += looks_[index(r, c)].glyph;
                setColor(color, color::Black);
                locate(r, start);
                ::print(run);
            }
        }
    }

private:
    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>((row - 1) * kViewColumns + (column - 1));
    }
    std::array<std::uint8_t, kViewRows * kViewColumns> drawn_{};  // 1 where put
    std::array<MapLook, kViewRows * kViewColumns> looks_{};
};

ViewGrid& viewGrid() {
    static ViewGrid grid;
    return grid;
}

void drawMapView() {
    ViewGrid& grid = viewGrid();
    grid.clear();
    const int top = viewTop(player.y);
    static constexpr std::array<std::int32_t, kViewRows> kNoneSeen{};
    for (int c = 1; c <= kViewColumns; ++c) {
        const int x = c - 1;
        // Most of a level is never seen for most of the game: a column of it at once.
        if (std::memcmp(&level.seen[cellIndex(x, top)], kNoneSeen.data(), sizeof kNoneSeen) == 0) continue;
        for (int r = 1; r <= kViewRows; ++r) {
            const int y = top + r - 1;
            if (level.seen[cellIndex(x, y)] != 1) continue;  // never seen: stays blank
            grid.put(r, c, cellLook(x, y, inSight(x, y) != 0));
        }
    }
    grid.print();
}

void drawPlayer() {
    setColor(playerColor(player.hitPoints, player.maxHitPoints), color::Black);
    locate(player.y - viewTop(player.y) + 1, player.x + 1);
    print(std::string_view(&kPlayerGlyph, 1));
}

}  // namespace

int viewTop(int py) {
    // Halves round to even, so the player sits on row 23 when py is even and 22 when odd.
    return std::clamp(roundHalfEven(py - 21.5), kLowestTop, kHighestTop);
}

std::uint32_t playerColor(int hitPoints, int maxHitPoints) {
    // A maximum of 0 gives no fraction to show; red is the warning colour.
    if (maxHitPoints == 0) return kRed;
    // The quotient of the two whole numbers (exact operands, so large values
    // are not rounded before dividing), held as a 32-bit float and compared as
    // a double: 37 of 50 lands just above 0.74.
    const float f = static_cast<float>(static_cast<double>(hitPoints) / static_cast<double>(maxHitPoints));
    if (static_cast<double>(f) > 0.74) return 0x00FF00;
    if (static_cast<double>(f) > 0.5) return 0xFFFF00;
    return kRed;
}

void drawMainScreen() {
    setWorkPage(1);
    setColor(color::White, color::Black);
    clearScreen();
    drawMapView();
    drawPlayer();
    drawStatusLines();
    drawMiniMap();
}

void showMainScreen() {
    copyPage(1, 0);
    setWorkPage(0);
}

void redrawPlayerAndStatus() {
    drawPlayer();
    drawStatusLines();
}

char tileGlyph(int code) { return lookOrReported(tileLook(code), code).glyph; }

std::uint32_t tileColor(int code) {
    const MapLook* look = tileLook(code);
    return look != nullptr ? look->color : color::White;
}

char monsterGlyph(int typeId) {
    if (const MonsterTypeRow* type = monsterType(typeId)) return type->glyph;
    postMessage("Unknown mon tile: " + std::to_string(typeId));
    return kUnknownGlyph;
}

std::uint32_t monsterColor(int typeId) {
    const MonsterTypeRow* type = monsterType(typeId);
    return type != nullptr ? type->color : kRed;
}

void missileFlight(Position from, Position to, void (*redraw)()) {
    const int top = viewTop(player.y);
    walkLine(from.x, from.y, to.x, to.y, [top, redraw](int x, int y) {
        if (blocksSight(x, y) != 0) return false;
        setColor(kMissileColor, color::Black);
        locate(y - top + 1, x + 1);
        print("*");
        setColor(color::White, color::Black);
        // The pause shows the frame; keys pressed meanwhile are dropped.
        sleepMs(kFrameMs);
        drainKeys();
        redraw();
        return true;
    });
    redraw();
}
