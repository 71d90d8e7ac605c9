#include "character/generation.h"

void generateCharacter() {}
void showRolledCharacter() {}
StartingGear startingWeapon() { return {0, {}}; }
StartingGear startingArmor() { return {0, {}}; }
