#pragma once
// The one save slot: the two records' bytes in the working directory.

void saveGame();
int loadGame();
