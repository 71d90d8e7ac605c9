#pragma once
// Aiming: the target cursor, and the commands that aim a launcher or a wand.

#include "state/grid.h"

void fireMissile();
void zapWand();
// The map cell the player aims at, or (-1, -1) when cancelled.
Position chooseTarget();
void drawTargetCursor(int column, int row);
