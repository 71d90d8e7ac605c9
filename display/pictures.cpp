#include "display/pictures.h"

#include "display/messages.h"
#include "display/title_picture.h"
#include "shell/screen.h"

void drawPicture(std::span<const std::string_view> rows, int firstRow, std::uint32_t firstColour,
                 std::uint32_t background, PictureColour colourOf) {
    constexpr char kTransparent = 'X';
    setColor(firstColour, background);
    clearScreen();
    int row = firstRow;
    for (const std::string_view text : rows) {
        int column = 1;
        for (const char ch : text) {
            ++column;
            if (ch == kTransparent) continue;
            setColor(colourOf(static_cast<std::uint8_t>(ch)), background);
            locate(row, column);
            print(std::string_view(&ch, 1));
        }
        ++row;  // the row-end code
    }
}

void drawTitlePicture() {
    drawPicture(titlePictureRows(), kTitlePictureFirstRow, kTitleGreen, kTitleBackground, titleColour);
    setColor(0xFF0000, kTitleBackground);
    printCentered(5, "Gravemire");
    setColor(0xFFD700, kTitleBackground);
    printCentered(52, "The Search for the Crown of Ostrevane");
}

void drawDeathScreen() {}
void drawVictoryScreen() {}
void playerDies() {}
void escapeCheck() { postMessage("The way is magically barred."); }
