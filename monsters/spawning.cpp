#include "monsters/spawning.h"

void populateLevel() {}
void wanderingMonsterCheck() {}
int freeMonsterSlot() { return -1; }
void dropMonsterGear(int) {}
void killAllMonsters() {}
