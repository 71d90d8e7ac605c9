#include "actions/melee.h"

// Combat is not part of this build yet: walking into a monster takes no time.
void playerAttack(int, int) {}
