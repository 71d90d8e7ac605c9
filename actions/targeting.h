#pragma once
// Aiming, missiles and wands.

#include "state/grid.h"
#include "state/item.h"

void fireMissile();
void zapWand();
// The map cell the player aims at, or (-1, -1) when cancelled.
Position chooseTarget();
void drawTargetCursor(int column, int row);
int hasAmmo(int launcherTypeId);
void useAmmo(int launcherTypeId);
// The shot at the monster in the slot with the launcher, toHit holding the scan bonus.
void playerShot(int slot, const Item& launcher, int toHit);
