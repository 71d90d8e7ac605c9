#include "shell/title_menu.h"

void showTitleScreen() {}
int showMainMenu() { return kMenuNewGame; }
void showHelpScreen() {}
