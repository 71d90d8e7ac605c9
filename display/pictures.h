#pragma once
// The picture screens and the two ways a game ends.

#include <cstdint>
#include <span>
#include <string_view>

void drawTitlePicture();
void drawDeathScreen();
void drawVictoryScreen();
void playerDies();
void escapeCheck();

// The colour of a picture character, chosen by its character class.
using PictureColour = std::uint32_t (*)(std::uint8_t glyph);

// Clears the screen to the background, then draws the rows from firstRow down,
// each starting in column 2; the end of a row stands for the row-end code 1. "X"
// is transparent and leaves the background showing.
void drawPicture(std::span<const std::string_view> rows, int firstRow, std::uint32_t firstColour,
                 std::uint32_t background, PictureColour colourOf);
