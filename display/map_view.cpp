#include "display/map_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "display/maps.h"
#include "display/messages.h"
#include "display/sight.h"
#include "display/status_line.h"
#include "items/catalog.h"
#include "monsters/catalog.h"
#include "monsters/monster.h"
#include "shell/screen.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/table.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kRememberedTile = 0x2F4F4F, kRememberedItem = 0xC0C0C0, kFoundTrap = 0xFF0000;
constexpr char kPlayerGlyph = '\x01', kFoundTrapGlyph = '\xFF', kRememberedItemGlyph = '?';
constexpr char kUnknownGlyph = '\x01';

constexpr int kViewRows = 44, kViewColumns = 80;
constexpr int kLowestTop = 0, kHighestTop = kMapSize - kViewRows;

// One row per tile code or item code (or run of codes drawn alike). Tile and
// item codes never overlap, so one table serves both.
struct GlyphRow {
    int first;
    int last;
    char glyph;
    std::uint32_t color;
};

constexpr std::array kGlyphRows = std::to_array<GlyphRow>({
    // Tiles.
    {TileCode::Wall, TileCode::Wall, '\xB2', 0xD2B48C},
    {TileCode::SecretWall, TileCode::SecretWall, '\xB2', 0xD2B48C},
    {TileCode::Floor, TileCode::Floor, '\xF9', 0xFFFFFF},
    {TileCode::StairsUp, TileCode::StairsUp, '\xAE', 0xFFFF00},
    {TileCode::StairsDown, TileCode::StairsDown, '\xAF', 0xFFFF00},
    {TileCode::DoorClosedNS, TileCode::DoorClosedNS, '\xCD', 0xCD853F},
    {TileCode::DoorClosedEW, TileCode::DoorClosedEW, '\xBA', 0xCD853F},
    {TileCode::DoorOpenEW, TileCode::DoorOpenEW, '\x60', 0xCD853F},
    {TileCode::DoorOpenNS, TileCode::DoorOpenNS, '\x60', 0xCD853F},
    {TileCode::Water, TileCode::Water, '\xB2', 0x0000FF},
    // Supplies.
    {101, 101, '\xE0', 0xFA8072},  // hunk of meat
    {102, 102, '\xE5', 0x9ACD32},  // bottle of ale
    {103, 103, '\xF7', 0xF0FFF0},  // bread
    {104, 105, '\x93', 0xFFD700},  // some coins, bag of coins
    // Necklaces: ruby, diamond, emerald, topaz, silver, gold, bronze, copper.
    {201, 201, '\x99', 0xE33638},
    {202, 202, '\x99', 0xFDF8FF},
    {203, 203, '\x99', 0x00C957},
    {204, 204, '\x99', 0xB8860B},
    {205, 205, '\x99', 0xFCFFF0},
    {206, 206, '\x99', 0xFFD700},
    {207, 207, '\x99', 0xFFA812},
    {208, 208, '\x99', 0xFF4500},
    // Potions: red, yellow, green, blue, magenta, cyan, white, black.
    {301, 301, '\xEB', 0xFF0000},
    {302, 302, '\xEB', 0xFFFF00},
    {303, 303, '\xEB', 0x00FF00},
    {304, 304, '\xEB', 0x0000FF},
    {305, 305, '\xEB', 0xFF00FF},
    {306, 306, '\xEB', 0xFFFFFF},
    {307, 307, '\xEB', 0xFFFFFF},
    {308, 308, '\xEB', 0x2F4F4F},
    // Rings, in the gem order of the necklaces.
    {401, 401, '\x94', 0xE33638},
    {402, 402, '\x94', 0xFDF8FF},
    {403, 403, '\x94', 0x00C957},
    {404, 404, '\x94', 0xB8860B},
    {405, 405, '\x94', 0xFCFFF0},
    {406, 406, '\x94', 0xFFD700},
    {407, 407, '\x94', 0xFFA812},
    {408, 408, '\x94', 0xFF4500},
    {501, 501, '\x6C', 0xFFFFFF},  // wand
    // Weapons.
    {601, 603, '\xF4', 0xB8860B},
    {604, 618, '\xF5', 0xB8860B},
    {619, 623, '\x9F', 0xB8860B},
    {624, 629, '\xA8', 0xB8860B},
    {630, 635, '\x87', 0xB8860B},
    {636, 641, '\xA8', 0xB8860B},
    {642, 642, '\xF7', 0xB8860B},  // sling
    {643, 646, '\xED', 0xB8860B},  // bows
    {647, 649, '\xE6', 0xB8860B},  // crossbows
    {701, 707, '\xE1', 0x668014},  // armor
    {51, 51, '\xE8', 0xFFFF00},    // lantern
    {52, 52, '\x9D', 0xFFFF00},    // torch
    {71, 71, '\xF2', 0x5E2612},    // bolts
    {72, 72, '\x9E', 0x5E2612},    // arrows
    {73, 73, '\xA7', 0xF4A460},    // pebbles
    {801, 807, '\xE5', 0x6EFF70},  // shields
    {1001, 1022, '\xEE', 0x964514},  // scrolls
    // Quest items.
    {ItemCategory::Crown, ItemCategory::Crown, '\xEA', 0xFFD700},
    {ItemCategory::RedOrb, ItemCategory::RedOrb, '\xE9', 0xFF0000},
    {ItemCategory::BlueOrb, ItemCategory::BlueOrb, '\xE9', 0x0000FF},
    {ItemCategory::GreenOrb, ItemCategory::GreenOrb, '\xE9', 0x00FF00},
    {ItemCategory::YellowOrb, ItemCategory::YellowOrb, '\xE9', 0xFFFF00},
    {ItemCategory::WhiteOrb, ItemCategory::WhiteOrb, '\xE9', 0xFAEBD7},
});

// The glyph table spread out by code, so a lookup during a render is one read.
struct GlyphEntry {
    bool known = false;
    char glyph = kUnknownGlyph;
    std::uint32_t color = color::White;
};

constexpr int kHighestCode = 1022;

constexpr std::array<GlyphEntry, kHighestCode + 1> spreadGlyphRows() {
    std::array<GlyphEntry, kHighestCode + 1> byCode{};
    for (const GlyphRow& row : kGlyphRows) {
        for (int code = row.first; code <= row.last; ++code) {
            byCode[static_cast<std::size_t>(code)] = {true, row.glyph, row.color};
        }
    }
    return byCode;
}

constexpr std::array<GlyphEntry, kHighestCode + 1> kGlyphByCode = spreadGlyphRows();

const GlyphEntry* glyphEntry(int code) {
    if (code < 0 || code > kHighestCode) return nullptr;
    const GlyphEntry& e = kGlyphByCode[static_cast<std::size_t>(code)];
    return e.known ? &e : nullptr;
}

// inSight of every cell around the player, worked out once per render instead
// of for each layer of each drawn cell. Beyond the vision radius nothing is in
// sight, so only that square is walked.
class SightSquare {
public:
    void survey() {
        left_ = top_ = 0;
        right_ = bottom_ = -1;
        if (!onMap(player.x, player.y)) return;  // every line would start in rock
        const int r = sightSquareRadius();
        left_ = std::max(0, player.x - r);
        right_ = std::min(kMapSize - 1, player.x + r);
        top_ = std::max(0, player.y - r);
        bottom_ = std::min(kMapSize - 1, player.y + r);
        for (int x = left_; x <= right_; ++x)
            for (int y = top_; y <= bottom_; ++y)
                inSight_[static_cast<std::size_t>(cellIndex(x, y))] = lineOfSight(player.x, player.y, x, y) != 0;
    }
    bool holds(int x, int y) const {
        return x >= left_ && x <= right_ && y >= top_ && y <= bottom_ &&
               inSight_[static_cast<std::size_t>(cellIndex(x, y))];
    }

private:
    int left_ = 0, right_ = -1, top_ = 0, bottom_ = -1;
    std::array<bool, kGridCells> inSight_{};
};

SightSquare& sightSquare() {
    static SightSquare square;
    return square;
}

struct Look {
    char glyph;
    std::uint32_t color;
};

// The topmost of the layers of one seen cell: tile, found trap, item, monster.
Look cellLook(int x, int y, bool visible) {
    const int i = cellIndex(x, y);
    const std::int32_t tile = level.tiles[i];
    const bool stairs = tile == TileCode::StairsUp || tile == TileCode::StairsDown;
    Look look{tileGlyph(tile), stairs || visible ? tileColor(tile) : kRememberedTile};
    const TrapCell& trap = level.traps[i];
    if (trap.armed == 1 && trap.found == 1) look = {kFoundTrapGlyph, kFoundTrap};
    const Item& item = level.floorItems[i];
    if (item.category != ItemCategory::Empty) {
        if (visible) {
            const std::int32_t kind = itemKind(item);
            look = {tileGlyph(kind), tileColor(kind)};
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
    void clear() { drawn_.fill(false); }
    void put(int row, int column, Look look) {
        const std::size_t i = index(row, column);
        drawn_[i] = true;
        looks_[i] = look;
    }
    void print() const {
        std::string run;
        for (int r = 1; r <= kViewRows; ++r) {
            for (int c = 1; c <= kViewColumns;) {
                if (!drawn_[index(r, c)]) {
                    ++c;
                    continue;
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
    std::array<bool, kViewRows * kViewColumns> drawn_{};
    std::array<Look, kViewRows * kViewColumns> looks_{};
};

ViewGrid& viewGrid() {
    static ViewGrid grid;
    return grid;
}

void drawMapView() {
    SightSquare& sight = sightSquare();
    sight.survey();
    ViewGrid& grid = viewGrid();
    grid.clear();
    const int top = viewTop(player.y);
    for (int c = 1; c <= kViewColumns; ++c) {
        const int x = c - 1;
        for (int r = 1; r <= kViewRows; ++r) {
            const int y = top + r - 1;
            if (level.seen[cellIndex(x, y)] != 1) continue;  // never seen: stays blank
            grid.put(r, c, cellLook(x, y, sight.holds(x, y)));
        }
    }
    grid.print();
}

void drawPlayer() {
    if (!onMap(player.x, player.y)) return;
    setColor(playerColor(player.hitPoints, player.maxHitPoints), color::Black);
    locate(player.y - viewTop(player.y) + 1, player.x + 1);
    print(std::string_view(&kPlayerGlyph, 1));
}

constexpr int kQuestExperience = 1000, kQuestModifier = 10;
constexpr std::int32_t kSomeCoins = 104, kBagOfCoins = 105;

// Sums are held at the ends of int32: a save file may carry any values.
void addTo(std::int32_t& field, std::int32_t amount) {
    field = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{field} + amount,
                                                               std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

void payQuestItem(Item& item, const catalog::QuestItemRow& reward) {
    player.*reward.found = 1;
    gainExperience(kQuestExperience);
    addTo(player.*reward.rewarded, kQuestModifier);
    item.category = ItemCategory::Empty;  // the rest of the record is left as it lay
}

void pickUpCoins(Item& item) {
    const std::int32_t coins = item.props[word::supply::quantity];
    addTo(player.coins, coins);
    gainExperience(coins);
    clearItem(item);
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

void refreshView() {
    updateVisibility();
    renderScreen();
}

void renderScreen() {
    setWorkPage(1);
    setColor(color::White, color::Black);
    clearScreen();
    drawMapView();
    drawPlayer();
    drawStatusLines();
    drawMiniMap();
    announceCell();
    copyPage(1, 0);
    setWorkPage(0);
}

char tileGlyph(int code) {
    if (const GlyphEntry* e = glyphEntry(code)) return e->glyph;
    postMessage("Unknown tile: " + std::to_string(code));
    return kUnknownGlyph;
}

std::uint32_t tileColor(int code) {
    const GlyphEntry* e = glyphEntry(code);
    return e != nullptr ? e->color : color::White;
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

void announceCell() {
    if (!onMap(player.x, player.y)) return;
    const int i = cellIndex(player.x, player.y);
    Item& item = level.floorItems[i];
    if (item.category > 0) {
        const std::int32_t code = itemKind(item);
        const std::string text = trimSpaces(itemName(item));
        const auto* quest = rowWhere(catalog::kQuestItems, &catalog::QuestItemRow::category, code);
        if (quest != nullptr) {
            payQuestItem(item, *quest);
        } else if (code == kSomeCoins || code == kBagOfCoins) {
            pickUpCoins(item);
        }
        postMessage(text);
        return;
    }
    const std::int32_t tile = level.tiles[i];
    if (tile == TileCode::StairsDown) postMessage("Stairs down");
    if (tile == TileCode::StairsUp) postMessage("Stairs up");
}
