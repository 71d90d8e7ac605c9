#include "items/equipment.h"

#include "state/records.h"

Item& equipmentSlot(int slot) {
    switch (slot) {
        case 1: return player.rightHand;
        case 2: return player.leftHand;
        case 3: return player.armor;
        case 4: return player.ringRight;
        case 5: return player.ringLeft;
        case 6: return player.neck;
        default: return player.lightSlot;
    }
}

// Wearing, removing and item effects are not part of this build yet.
void wearItem(Item&) {}
void removeItem(int, Item&) {}
void readScroll(Item&) {}
void quaffOrEat(Item&) {}
void applyJewelBonus(Item&) {}
void removeJewelBonus(Item&) {}
