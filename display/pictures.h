#pragma once
// The picture screens, and the pictures the two endings of a game show.

#include <cstdint>
#include <string_view>

void drawTitlePicture();
void drawDeathScreen();
void drawVictoryScreen();
// Both final: the picture, a key, and the end of the program.
void endWithDeathPicture();
void endWithVictoryPicture();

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
