#pragma once
// Traps, searching, disarming, picking and bashing doors, scanning monsters.

#include <string_view>

void triggerTrap();
void scanMonsters();
void doorCommand(std::string_view keyText);
void searchAround();
void disarmNearbyTrap();
