#pragma once
// The picture screens, and the pictures the two endings of a game show.

#include <cstdint>
#include <string_view>

#include "display/picture_text.h"

void drawTitlePicture();
void drawDeathScreen();
void drawVictoryScreen();
// Both final: the picture, a key, and the end of the program.
void endWithDeathPicture();
void endWithVictoryPicture();

// Clears the screen to the background, then draws the picture from firstRow
// down, the first character of every row in column 2.
void drawPicture(std::string_view picture, int firstRow, std::uint32_t firstColour, std::uint32_t background,
                 PictureColour colourOf);
