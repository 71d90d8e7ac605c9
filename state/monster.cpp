/*
 * Empties monster records in place for reuse. clearMonster resets the listed fields, hands the
 * four items to clearItem and finishes with clearTrailCells, which can also run alone.
 */
#include "state/monster.h"

#include <algorithm>

#include "state/grid.h"

void clearTrailCells(Monster& m) {
    // Cells of one x lie side by side, so each fill covers y from 0 to kMapSize - 1.
    for (int x = 0; x < kMapSize; ++x) std::fill_n(m.trail + cellIndex(x, 0), kMapSize, 0);
}

bool isLive(const Monster& m) { return m.typeId > 0; }

void clearMonster(Monster& m) {
    m.typeId = 0;
    m.x = 0;
    m.y = 0;
    m.defenseMod = m.toHitMod = m.magicToHitMod = m.magicDamageMod = 0;
    m.attackRange = m.reserved = m.scanned = m.scanDifficulty = m.alerted = 0;
    m.heading = 0;
    m.magical = 0;
    m.strength = m.endurance = m.dexterity = m.agility = m.intelligence = m.vision = 0;
    m.maxHitPoints = m.hitPoints = m.experience = m.totalExperience = 0;
    m.strengthMod = m.enduranceMod = m.dexterityMod = m.agilityMod = 0;
    m.intelligenceMod = m.visionMod = 0;
    // The pair -1, -1 means no target; 0, 0 would name a real cell.
    m.targetX = -1;
    m.targetY = -1;
    clearItem(m.weapon);
    clearItem(m.shield);
    clearItem(m.armor);
    clearItem(m.supplies);
    clearTrailCells(m);
}
