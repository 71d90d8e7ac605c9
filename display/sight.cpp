#include "display/sight.h"

int blocksSight(int, int) { return 0; }
int lineOfSight(int, int, int, int) { return 1; }
int visionRadius() { return 0; }
int inSight(int, int) { return 0; }
void updateVisibility() {}
void burnLight() {}
int noiseStrength(int base) { return base + 8; }
void makeNoise(int, int, int) {}
void spreadNoise(int, int, int) {}
