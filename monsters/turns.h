#pragma once
// The monster phase of a turn: sight, chase, flight, noise and wandering.

#include "state/grid.h"

void runMonsterTurns();
void traceTrail(int slot);
void clearTrail(int slot);
Position followTrail(int slot);
Position followNoise(int x, int y);
void regenerateMonster(int slot);
bool isBadlyHurt(int slot);
