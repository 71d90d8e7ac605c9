#pragma once
// Building a level: cave or rooms, then the common finishing pass.

inline constexpr int kLayoutCave = 1;
inline constexpr int kLayoutRooms = 2;

void generateCaveLevel();
void generateRoomLevel();
void carveBlob(int radius, int cx, int cy);
void finishLevel(int layout);
void placeDoors();
void placeQuestItem();
void placeTraps();
void carveHiddenRooms();
