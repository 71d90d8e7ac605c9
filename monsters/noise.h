#pragma once
// The noise field: how loud the player is, and the noise that spreads from a
// cell over the level for the monsters to follow.

int noiseStrength(int base);
// Clears the noise field, then spreads the noise from the cell.
void makeNoise(int x, int y, int strength);
void spreadNoise(int x, int y, int strength);
