#include "monsters/spawning.h"

#include "items/inventory.h"
#include "monsters/catalog.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

// A monster weapon 4001..4049 falls as the player weapon 601..649, an armor
// 3001..3007 as 701..707; natural attacks and hides have no counterpart.
struct Counterpart {
    std::int32_t first;
    std::int32_t last;
    std::int32_t dropsAs;
};

constexpr Counterpart kWeaponCounterpart{4001, 4049, 601};
constexpr Counterpart kArmorCounterpart{3001, 3007, 701};

bool hasCounterpart(const Item& item, const Counterpart& c) {
    return item.typeId >= c.first && item.typeId <= c.last;
}

int counterpartOf(const Item& item, const Counterpart& c) { return item.typeId - c.first + c.dropsAs; }

}  // namespace

void populateLevel() {
    clearAllMonsters();
    for (int s = 1; s <= kMonsterSlots; ++s) createMonster(s);
}

void wanderingMonsterCheck() {
    if (!percentChance(4 * level.levelNumber)) return;
    const int s = freeMonsterSlot();
    if (s != -1) createMonster(s);
}

int freeMonsterSlot() {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        if (monsterSlot(s).typeId == 0) return s;
    }
    return -1;
}

void dropMonsterGear(int slot) {
    if (slot < 1 || slot > kMonsterSlots) return;
    Monster& m = monsterSlot(slot);
    // Every neighbour of an inner cell lies on the map, which the drop search needs.
    if (isInnerCell(m.x, m.y)) {
        if (m.weapon.category == ItemCategory::Weapon && hasCounterpart(m.weapon, kWeaponCounterpart)) {
            m.weapon.typeId = counterpartOf(m.weapon, kWeaponCounterpart);
            dropItem(m.weapon, m.x, m.y, 0);
        }
        if (m.shield.category == ItemCategory::Shield) dropItem(m.shield, m.x, m.y, 0);
        if (m.armor.category == ItemCategory::Armor && hasCounterpart(m.armor, kArmorCounterpart)) {
            m.armor.typeId = counterpartOf(m.armor, kArmorCounterpart);
            dropItem(m.armor, m.x, m.y, 0);
        }
        dropItem(m.supplies, m.x, m.y, 0);
    }
    // What found no free cell is lost with the corpse.
    clearItem(m.weapon);
    clearItem(m.shield);
    clearItem(m.armor);
    clearItem(m.supplies);
}

void killAllMonsters() {
    for (int s = 1; s <= kMonsterSlots; ++s) monsterSlot(s).typeId = 0;
}
