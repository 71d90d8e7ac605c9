#include "dungeon/generator.h"

void generateCaveLevel() {}
void generateRoomLevel() {}
void carveBlob(int, int, int) {}
void finishLevel(int) {}
void placeDoors() {}
void placeQuestItem() {}
void placeTraps() {}
void carveHiddenRooms() {}
