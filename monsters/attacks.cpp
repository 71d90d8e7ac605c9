#include "monsters/attacks.h"

// Monster attacks are not part of this build yet: monsters close in but do not strike.
void monsterAttack(Monster&) {}
bool monsterStrike(Monster&, int, int) { return false; }
int playerDefense(int) { return 1; }
