#include "monsters/turns.h"

void runMonsterTurns() {}
void traceTrail(int) {}
void clearTrail(int) {}
Position followTrail(int) { return {-1, -1}; }
Position followNoise(int, int) { return {-1, -1}; }
void regenerateMonster(int) {}
bool isBadlyHurt(int) { return false; }
