#include "display/pictures.h"

#include <string>

#include "display/end_pictures.h"
#include "display/messages.h"
#include "display/title_picture.h"
#include "platform/screen.h"
#include "state/records.h"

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

void drawDeathScreen() {
    drawPicture(deathPictureText(), kDeathPictureFirstRow, kDeathOlive, kDeathBackground, deathColour);
    setColor(color::White, kDeathBackground);
    printCentered(57, "  " + trimSpaces(playerName()) + " perished on level " + numberText(level.levelNumber) +
                          " with " + numberText(player.totalExperience) + " total XP.  ");
}

void drawVictoryScreen() {
    drawPicture(victoryPictureText(), kVictoryPictureFirstRow, kVictoryGold, kVictoryBackground, victoryColour);
    setColor(color::White, kVictoryBackground);
    printCentered(55, "All Hail King " + trimSpaces(playerName()) + "!");
    printCentered(57, "Long Live the King!");
}

namespace {

// A player tapping keys through a fight has some queued when the game ends, and
// taps once more before taking in the picture: neither may end it unseen.
constexpr int kEndingUnheededMs = 500;

// Both endings are final: the key that ends the wait is left unread, nothing is
// saved, and the save files on disk stay as they were.
void endWithPicture(void (*drawScreen)()) {
    clearScreen();
    drawScreen();
    waitKeyPressedAfter(kEndingUnheededMs);
    endProgram(0);
}

}  // namespace

void endWithDeathPicture() { endWithPicture(drawDeathScreen); }

void endWithVictoryPicture() { endWithPicture(drawVictoryScreen); }
