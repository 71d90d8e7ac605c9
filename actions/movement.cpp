#include "actions/movement.h"

void moveTo(int, int) {}
int isLauncher(int typeId) { return typeId >= 642 && typeId <= 649 ? 1 : 0; }
