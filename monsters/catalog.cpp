/*
 * Nothing here alters a slot or an item: the threat is 0 and names are empty.
 */
#include "monsters/catalog.h"

int monsterThreat() { return 0; }
std::string monsterName(const Monster&) { return {}; }
void createMonster(int) {}
void generateMonsterArmor(Item&) {}
void generateMonsterWeapon(Item&, Monster&) {}
void generateMonsterShield(Item&) {}
void generateMonsterSupplies(int) {}
