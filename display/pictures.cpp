#include "display/pictures.h"

#include "display/messages.h"
#include "display/title_picture.h"
#include "shell/screen.h"

void drawPicture(std::string_view picture, int firstRow, std::uint32_t firstColour, std::uint32_t background,
                 PictureColour colourOf) {
    setColor(firstColour, background);
    clearScreen();
    int row = firstRow;
    int column = 1;
    for (const char ch : picture) {
        if (ch == kPictureRowEnd) {
            ++row;
            column = 1;
        } else if (ch == kPictureTransparent) {
            ++column;
        } else {
            setColor(colourOf(static_cast<std::uint8_t>(ch)), background);
            ++column;
            // Beyond the last column a character would wrap onto the next row.
            if (column > kTextColumns) continue;
            locate(row, column);
            print(std::string_view(&ch, 1));
        }
    }
}

void drawTitlePicture() {
    drawPicture(titlePictureText(), kTitlePictureFirstRow, kTitleGreen, kTitleBackground, titleColour);
    setColor(0xFF0000, kTitleBackground);
    printCentered(5, "Gravemire");
    setColor(0xFFD700, kTitleBackground);
    printCentered(52, "The Search for the Crown of Ostrevane");
}

void drawDeathScreen() {}
void drawVictoryScreen() {}
void playerDies() {}
void escapeCheck() { postMessage("The way is magically barred."); }
