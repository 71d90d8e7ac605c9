#pragma once
// The title screen, the main menu and the help screen.

inline constexpr int kMenuNewGame = 1;
inline constexpr int kMenuLoadGame = 2;
inline constexpr int kMenuQuit = 3;

void showTitleScreen();
int showMainMenu();
void showHelpScreen();
