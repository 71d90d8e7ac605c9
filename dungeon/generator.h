#pragma once
// Building a level: cave or rooms, then the common finishing pass.

#include "state/grid.h"

inline constexpr int kLayoutCave = 1;
inline constexpr int kLayoutRooms = 2;

void generateCaveLevel();
void generateRoomLevel();
void carveBlob(int radius, int cx, int cy);
// Marks with Water an L-shaped corridor from the room (x, y, s) to the anchor.
void digCorridor(int x, int y, int s, Position anchor);
void finishLevel(int layout);
void placeDoors();
void placeQuestItem();
void placeTraps();
void carveHiddenRooms();
// The passage from the hidden room (rx, ry, s) to the open map, first tried
// in the given orthogonal direction; it ends in a SecretWall.
void digHiddenPassage(int rx, int ry, int s, int direction);
