#pragma once
// What the player sees, the light the player carries, and the noise field.

int blocksSight(int x, int y);
int lineOfSight(int x1, int y1, int x2, int y2);
int visionRadius();
// visionRadius limited to -1..80, for loops over the square around the player.
int sightSquareRadius();
int inSight(int x, int y);
void updateVisibility();
void burnLight();
int noiseStrength(int base);
void makeNoise(int x, int y, int strength);
void spreadNoise(int x, int y, int strength);
