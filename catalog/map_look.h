#pragma once
// How a thing is drawn on the map: a code page 437 glyph in a colour.

#include <cstdint>

struct MapLook {
    char glyph;
    std::uint32_t color;
};
