#include "shell/title_menu.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/messages.h"
#include "display/pictures.h"
#include "platform/screen.h"
#include "state/sound.h"
#include "state/table.h"

namespace {

constexpr std::uint32_t kTitleRed = 0xE32636;
constexpr std::uint32_t kSubtitleYellow = 0xFFE303;

struct MenuEntry {
    int choice;
    int row;
    char letter;  // chooses the entry in either case
    std::string_view text;
};

// The texts are all 13 characters long, so they line up when centred.
constexpr std::array<MenuEntry, 3> kMenuEntries{{
    {kMenuNewGame, 10, 'n', " (N)ew Game  "},
    {kMenuLoadGame, 12, 'l', " (L)oad Game "},
    {kMenuQuit, 14, 'q', " (Q)uit Game "},
}};

void drawMenuEntries(int highlightedRow) {
    setColor(color::White, color::Black);
    for (const MenuEntry& entry : kMenuEntries) printCentered(entry.row, entry.text);
    setColor(color::Black, color::White);
    for (const MenuEntry& entry : kMenuEntries)
        if (entry.row == highlightedRow) printCentered(entry.row, entry.text);
}

int rowAbove(int row) { return row == kMenuEntries.front().row ? kMenuEntries.back().row : row - 2; }
int rowBelow(int row) { return row == kMenuEntries.back().row ? kMenuEntries.front().row : row + 2; }

int choiceOnRow(int row) {
    const MenuEntry* entry = rowWhere(kMenuEntries, &MenuEntry::row, row);
    return entry != nullptr ? entry->choice : kMenuNewGame;
}

// The entry whose letter was typed, in either case, or 0.
int choiceOfLetter(const std::string& keyText) {
    if (keyText.size() != 1) return 0;
    const char typed = keyText[0] >= 'A' && keyText[0] <= 'Z' ? static_cast<char>(keyText[0] - 'A' + 'a') : keyText[0];
    const MenuEntry* entry = rowWhere(kMenuEntries, &MenuEntry::letter, typed);
    return entry != nullptr ? entry->choice : 0;
}

}  // namespace

void showTitleScreen() {
    drawTitlePicture();
    followMusic(Music::Title);
    const std::string k = readKey();
    // Nothing is under way yet that closing the window could lose.
    if (k == key::Close) endProgram(0);
}

int showMainMenu() {
    setColor(color::White, color::Black);
    clearScreen();
    setColor(kTitleRed, color::Black);
    printCentered(2, "Gravemire");
    setColor(kSubtitleYellow, color::Black);
    printCentered(4, "The Search for the Crown of Ostrevane");
    setColor(color::White, color::Black);
    for (const MenuEntry& entry : kMenuEntries) printCentered(entry.row, entry.text);

    int highlighted = kMenuEntries.front().row;
    int drawn = 0;
    for (;;) {
        if (highlighted != drawn) {
            drawMenuEntries(highlighted);
            drawn = highlighted;
        }
        // Only a key changes the highlight, so nothing needs redrawing while none comes.
        // The entries' letters stand for themselves, whatever the key map does with them.
        const std::string k = readTypedKey();
        if (k == key::Up) {
            highlighted = rowAbove(highlighted);
        } else if (k == key::Down) {
            highlighted = rowBelow(highlighted);
        } else if (k == key::Esc || k == key::F12 || k == key::Close) {
            return kMenuQuit;
        } else if (k == key::Enter) {
            return choiceOnRow(highlighted);
        } else if (const int choice = choiceOfLetter(k); choice != 0) {
            return choice;
        }
    }
}
