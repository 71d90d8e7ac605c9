/*
 * Fills and empties the monster slots, numbered from 1. A new level clears them all and then calls
 * createMonster for each, while the wandering check calls it for at most one, the lowest free
 * slot. Dropped gear lands at the monster's own cell.
 */
#include "monsters/spawning.h"

#include "catalog/item_catalog.h"
#include "catalog/monster_catalog.h"
#include "items/inventory.h"
#include "state/records.h"
#include "state/rolls.h"

void populateLevel() {
    clearAllMonsters();
    for (int s = 1; s <= kMonsterSlots; ++s) createMonster(s);
}

void wanderingMonsterCheck() {
    // The chance grows with depth: level 3 hands over 4 * 3 = 12.
    if (!percentChance(4 * level.levelNumber)) return;
    const int s = freeMonsterSlot();
    if (s != -1) createMonster(s);
}

int freeMonsterSlot() {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        if (!isLive(monsterSlot(s))) return s;
    }
    return -1;
}

void dropMonsterGear(int slot) {
    if (!isMonsterSlot(slot)) return;
    Monster& m = monsterSlot(slot);
    // Monster gear falls as its player counterpart; natural attacks and hides have none.
    if (m.weapon.category == ItemCategory::Weapon && playerCounterpart(m.weapon) != 0) {
        m.weapon.typeId = playerCounterpart(m.weapon);
        dropItem(m.weapon, m.x, m.y, 0);
    }
    if (m.shield.category == ItemCategory::Shield) dropItem(m.shield, m.x, m.y, 0);
    if (m.armor.category == ItemCategory::Armor && playerCounterpart(m.armor) != 0) {
        m.armor.typeId = playerCounterpart(m.armor);
        dropItem(m.armor, m.x, m.y, 0);
    }
    dropItem(m.supplies, m.x, m.y, 0);
    // What found no free cell is lost with the corpse.
    clearItem(m.weapon);
    clearItem(m.shield);
    clearItem(m.armor);
    clearItem(m.supplies);
}

void killAllMonsters() {
    // Only the type is zeroed: no gear is dropped, and the slot's other fields keep their values.
    for (int s = 1; s <= kMonsterSlots; ++s) monsterSlot(s).typeId = 0;
}
