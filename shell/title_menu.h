#pragma once
// The title screen, the main menu and the help screen.

#include <span>
#include <string_view>

inline constexpr int kMenuNewGame = 1;
inline constexpr int kMenuLoadGame = 2;
inline constexpr int kMenuQuit = 3;

void showTitleScreen();
int showMainMenu();

// One column of the help screen: its text column and its lines, top to bottom.
struct HelpColumn {
    int column;
    std::span<const std::string_view> lines;
};
// The command loop hands over the help lines it keeps beside its commands.
void showHelpScreen(std::span<const HelpColumn> columns);
