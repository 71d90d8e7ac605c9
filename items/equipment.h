#pragma once
// Wearing and removing equipment, and the effects of scrolls, potions and food.

#include "state/item.h"

// Equipment slot 1..7: right hand, left hand, armor, right ring, left ring, neck, light.
Item& equipmentSlot(int slot);

void wearItem(Item& item);
void removeItem(int slot, Item& freeRecord);
void readScroll(Item& item);
void quaffOrEat(Item& item);
void applyJewelBonus(Item& item);
void removeJewelBonus(Item& item);
