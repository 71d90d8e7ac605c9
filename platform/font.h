#pragma once
// The 8x8 code page 437 font used by every back end.

#include <array>
#include <cstdint>

// Row 0 is the top row; bit 7 of a row byte is the leftmost pixel.
using GlyphRows = std::array<std::uint8_t, 8>;

const GlyphRows& fontGlyph(std::uint8_t code);
