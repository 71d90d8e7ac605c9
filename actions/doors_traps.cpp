#include "actions/doors_traps.h"

// Traps, searching, disarming, door picking and scanning are not part of this build yet.
void triggerTrap() {}
void scanMonsters() {}
void doorCommand(std::string_view) {}
void searchAround() {}
void disarmNearbyTrap() {}
