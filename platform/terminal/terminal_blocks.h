#pragma once
// A cell drawn pixel by pixel, shown in a terminal as one block character of
// two colours: its four quadrants of 4x4 pixels each take one colour, and the
// two that cover the most of the cell are kept.

#include <cstdint>
#include <vector>

#include "platform/backend.h"

struct BlockRules {
    // Where one quadrant packs many small squares (the mini-map): there a
    // quadrant takes the colour of its pixels that comes first in priority, and
    // a cell keeps the two colours that come first, so that nothing small a
    // player looks for vanishes into what surrounds it. Elsewhere a quadrant
    // takes the colour most of its pixels have.
    PageRegion packed{0, 0, 0, 0};
    std::vector<std::uint32_t> priority;  // the most important first
};

struct BlockCell {
    char32_t glyph;
    std::uint32_t fg;
    std::uint32_t bg;
};

// The block for the cell at the 0-based row and column of the page.
BlockCell blockCell(const PagePixels& pixels, int row, int column, const BlockRules& rules);
