#include "actions/targeting.h"

// Targeting, missiles and wands are not part of this build yet.
void fireMissile() {}
void zapWand() {}
void missileFlight(Position, Position) {}
int hasAmmo(int) { return 0; }
