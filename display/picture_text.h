#pragma once
// How a picture is written as text, for the pictures and the art they are built from.

#include <cstdint>

// The colour of a picture character, chosen by its character class.
using PictureColour = std::uint32_t (*)(std::uint8_t glyph);

// A picture is one text of rows, each followed by the row-end code 1; "X" is
// transparent and leaves the background showing.
inline constexpr char kPictureRowEnd = '\x01';
inline constexpr char kPictureTransparent = 'X';
