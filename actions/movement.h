#pragma once
// Walking, and bumping into doors, walls and monsters.

void moveTo(int x, int y);
// A direction key's command: moveTo the neighbouring cell that way.
void stepPlayer(int direction);
int isLauncher(int typeId);
