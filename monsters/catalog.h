#pragma once
// The 52 monster types, their gear, and the creation of one monster.

#include <string>

#include "monsters/monster.h"

int monsterThreat();
std::string monsterName(const Monster& monster);
void createMonster(int slot);
void generateMonsterArmor(Item& item);
void generateMonsterWeapon(Item& item, Monster& monster);
void generateMonsterShield(Item& item);
void generateMonsterSupplies(int slot);
