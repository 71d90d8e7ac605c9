#include "state/save_files.h"

void saveGame() {}
int loadGame() { return 0; }
