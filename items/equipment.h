#pragma once
// Wearing and removing equipment, the bonuses of worn jewels, lifting curses,
// and the effects of scrolls, potions and food.

#include "state/item.h"

// Equipment slot 1..7: right hand, left hand, armor, right ring, left ring, neck, light.
Item& equipmentSlot(int slot);

bool isJewel(const Item& item);
// Whether the item's bonus counts now: an evaluated jewel in a jewel slot.
bool jewelBonusInEffect(const Item& item);

// 0 when no hand can take the item, 1 the right hand, 2 the left hand.
int freeHand(const Item& item);
void wearItem(Item& item);
void removeItem(int slot, Item& freeRecord);
void applyJewelBonus(const Item& item);
void removeJewelBonus(const Item& item);
void liftCurses();
void uncurseItem(Item& item);
void readScroll(Item& item);
void quaffOrEat(Item& item);
// One turn of the carried light; it gives no light once its turns are spent.
void burnLight();
