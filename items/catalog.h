#pragma once
// The item catalog and the generators that turn a category and type into an item.

#include <cstdint>

#include "state/item.h"

void scatterItems();
void placeRandomItem(int x, int y);
int randomTypeId(int category);
void generateItem(int typeId, Item& item);
void generateSupply(Item& item);
void generateNecklace(Item& item);
void generateRing(Item& item);
void generatePotion(Item& item, int noCurse);
void generateWand(Item& item);
void generateWeapon(Item& item, int cursed);
void generateArmor(Item& item, int cursed);
void generateShield(Item& item, int cursed);
void generateLight(Item& item);
void generateAmmunition(Item& item);
void generateScroll(Item& item);
