#pragma once
// The picture screens and the two ways a game ends.

#include <cstdint>
#include <string_view>

void drawTitlePicture();
void drawDeathScreen();
void drawVictoryScreen();
void playerDies();
void escapeCheck();

// The colour of a picture character, chosen by its character class.
using PictureColour = std::uint32_t (*)(std::uint8_t glyph);

// A picture is one text of rows, each followed by the row-end code 1; "X" is
// transparent and leaves the background showing.
inline constexpr char kPictureRowEnd = '\x01';
inline constexpr char kPictureTransparent = 'X';

// Clears the screen to the background, then draws the picture from firstRow
// down, the first character of every row in column 2.
void drawPicture(std::string_view picture, int firstRow, std::uint32_t firstColour, std::uint32_t background,
                 PictureColour colourOf);
