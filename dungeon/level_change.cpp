#include "dungeon/level_change.h"

void enterLevel() {}
void climb() {}
void descend() {}
