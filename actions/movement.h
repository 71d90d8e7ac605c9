#pragma once
// Walking, and bumping into doors, walls and monsters.

void moveTo(int x, int y);
int isLauncher(int typeId);
