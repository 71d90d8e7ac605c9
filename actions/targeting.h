#pragma once
// Aiming, missiles and wands.

#include "state/grid.h"

void fireMissile();
void zapWand();
void missileFlight(Position from, Position to);
int hasAmmo(int launcherTypeId);
