/*
 * Paints a fixed list of lines over the current screen and blocks until a key is pressed; a scope
 * object made first restores the old screen.
 */
#include "shell/more_help.h"

#include <cstdint>

#include "display/aside.h"
#include "display/messages.h"
#include "platform/screen.h"

namespace {
constexpr std::uint32_t kTitleRed = 0xE32636;
constexpr int kFirstRow = 4, kColumn = 2;
}  // namespace

void showMoreHelp() {
    const ScreenAside aside;
    setColor(kTitleRed, color::Black);
    clearScreen();
    printCentered(2, "Gravemire: More Commands");
    setColor(color::White, color::Black);
    int row = kFirstRow;
    // Fourteen lines two apart fill rows 4 to 30.
    for (const std::string_view line : kMoreHelpLines) {
        locate(row, kColumn);
        print(line);
        row += 2;
    }
    printCentered(59, "Press any key to continue.");
    waitAnyKey();
}
