#pragma once
// The title screen and the main menu.

inline constexpr int kMenuNewGame = 1;
inline constexpr int kMenuLoadGame = 2;
inline constexpr int kMenuQuit = 3;

void showTitleScreen();
int showMainMenu();
