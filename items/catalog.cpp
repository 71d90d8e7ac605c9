/*
 * Gives the item generators empty bodies: the records and the map stay as they are, and
 * randomTypeId returns 0 for every category.
 */
#include "items/catalog.h"

void scatterItems() {}
void placeRandomItem(int, int) {}
int randomTypeId(int) { return 0; }
void generateItem(int, Item&) {}
void generateSupply(Item&) {}
void generateNecklace(Item&) {}
void generateRing(Item&) {}
void generatePotion(Item&, int) {}
void generateWand(Item&) {}
void generateWeapon(Item&, int) {}
void generateArmor(Item&, int) {}
void generateShield(Item&, int) {}
void generateLight(Item&) {}
void generateAmmunition(Item&) {}
void generateScroll(Item&) {}
