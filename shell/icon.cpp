/*
 * Draws a two by two block of font glyphs into a square pixel buffer. iconCells picks the glyphs
 * and colours; iconPixels traces each pixel back to its cell and glyph bit.
 */
#include "shell/icon.h"

#include <array>

#include "catalog/item_catalog.h"
#include "catalog/tiles.h"
#include "display/map_view.h"
#include "platform/font.h"
#include "state/item.h"
#include "state/records.h"

namespace {

struct IconCell {
    std::uint8_t glyph;
    std::uint32_t color;
};

// Left to right, top to bottom, in the colours the map view gives them.
std::array<IconCell, 4> iconCells() {
    const auto cell = [](const MapLook& look) { return IconCell{static_cast<std::uint8_t>(look.glyph), look.color}; };
    const MapLook wall = tileRow(TileCode::Wall)->look;
    return {cell(wall), cell(wall), cell({kPlayerGlyph, playerColor(1, 1)}), cell(*itemLook(ItemCategory::Crown))};
}

}  // namespace

std::vector<std::uint32_t> iconPixels(int scale) {
    // A scale of zero or less counts as 1.
    scale = scale < 1 ? 1 : scale;
    const int size = kIconSize * scale;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    const std::array<IconCell, 4> cells = iconCells();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int px = x / scale, py = y / scale;
            // At scale 4, x 40 and y 36 give px 10 and py 9, so the index is 1 * 2 + 1 = 3, the
            // crown. Its bit is then row 1, 0x80 >> 2, the highest bit being leftmost.
            const IconCell& c = cells[static_cast<std::size_t>(py / 8 * 2 + px / 8)];
            const bool set = (fontGlyph(c.glyph)[static_cast<std::size_t>(py % 8)] & (0x80u >> (px % 8))) != 0;
            if (set) pixels[static_cast<std::size_t>(y * size + x)] = 0xFF000000u | c.color;
        }
    }
    return pixels;
}
