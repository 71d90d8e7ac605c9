#pragma once
// The monster phase of a turn: sight, chase, flight, noise and wandering.

#include "state/grid.h"

void runMonsterTurns();
void traceTrail(int slot);
void clearTrail(int slot);
// A sighting empties only the part of the trail that the last sighting wrote.
// Whoever replaces the monster table wholesale (loading a game) calls this, so
// that the next sighting of each monster empties its whole trail.
void forgetTrailBounds();
Position followTrail(int slot);
Position followNoise(int x, int y);
void regenerateMonster(int slot);
bool isBadlyHurt(int slot);

// What one monster did with its turn.
enum class MonsterAction { Stayed, Moved, Attacked };

// The turn of the live monster in the slot; runMonsterTurns calls it in slot order.
MonsterAction monsterTurn(int slot);
