#pragma once
// When monsters appear and what they leave behind.

void populateLevel();
void wanderingMonsterCheck();
int freeMonsterSlot();
void dropMonsterGear(int slot);
void killAllMonsters();
