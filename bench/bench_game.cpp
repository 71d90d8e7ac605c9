/*
 * Sets up repeatable game states for benchmarks: a headless backend, a level and its monsters.
 * placeMeleeMonsters has to run before resetMonsters, which fills the hit points from the maximum
 * set there and adds positions and headings.
 */
#include "bench/bench_game.h"

#include "state/records.h"

namespace bench {

HeadlessBackend& headless() {
    static HeadlessBackend b;
    installBackend(&b);
    return b;
}

void buildPillaredLevel() {
    clearLevel();
    // A wall stands where both coordinates are multiples of 6: (6, 12) is a pillar, (6, 7) is
    // floor.
    for (int x = 1; x <= 78; ++x)
        for (int y = 1; y <= 78; ++y)
            level.tiles[cellIndex(x, y)] = x % 6 == 0 && y % 6 == 0 ? TileCode::Wall : TileCode::Floor;
    level.levelNumber = 25;
}

Item weaponOf(std::int32_t typeId, std::int32_t damage) {
    Item w{};
    w.category = ItemCategory::Weapon;
    w.typeId = typeId;
    w.props[word::weapon::damage] = damage;
    return w;
}

void placeMeleeMonsters(std::int32_t maxHitPoints, const Item& weapon) {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        clearMonster(m);
        m.typeId = 2041;
        m.strength = m.endurance = m.dexterity = m.agility = 60;
        m.vision = 43;
        m.attackRange = 1;
        m.maxHitPoints = maxHitPoints;
        m.fleeChance = 10;
        m.regenChance = 50;
        m.weapon = weapon;
    }
}

void resetMonsters(const MonsterStarts& starts) {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        m.x = starts[static_cast<std::size_t>(s - 1)].x;
        m.y = starts[static_cast<std::size_t>(s - 1)].y;
        m.hitPoints = m.maxHitPoints;
        // Headings cycle through 1 to 8: slot 7 gets 8 and slot 8 gets 1.
        m.heading = 1 + s % 8;
    }
}

}  // namespace bench
