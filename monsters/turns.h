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

// What one monster did with its turn.
enum class MonsterAction { Stayed, Moved, Attacked };

// The turn of the live monster in the slot; runMonsterTurns calls it in slot order.
MonsterAction monsterTurn(int slot);
