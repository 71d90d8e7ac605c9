/*
 * Lays out one monster as a flat binary record holding attributes, modifiers, gear, position,
 * target and a trail over the grid. The Level embeds these records and is saved as raw memory, so
 * the asserts pin the size and every offset at compile time. Slots are reused rather than
 * allocated: typeId alone tells a live monster from an empty slot, and clearMonster makes a slot
 * empty again.
 */
#pragma once
// The 26,676-byte monster record. The Level holds the monsters; state/records.h
// finds them there.

#include <cstddef>
#include <cstdint>

#include "state/grid.h"
#include "state/item.h"

inline constexpr int kMonsterSlots = 15;
// The monster types, one catalog row each.
inline constexpr int kFirstMonsterType = 2001, kLastMonsterType = 2052;

// Field order and width are the save format. Inserting, removing or widening a field shifts all
// that follow it and breaks the match with files already written.
struct Monster {
    std::int32_t typeId;  // kFirstMonsterType..kLastMonsterType; 0 or less marks an empty slot
    std::int32_t strength;
    std::int32_t endurance;
    std::int32_t dexterity;
    std::int32_t agility;
    std::int32_t intelligence;
    std::int32_t vision;
    std::int32_t recovery;
    // At least 1 on a live monster, because it serves as a divisor; the loader refuses a live
    // monster with less.
    std::int32_t maxHitPoints;
    std::int32_t hitPoints;
    std::int32_t experience;
    std::int32_t totalExperience;
    std::int32_t strengthMod;
    std::int32_t enduranceMod;
    std::int32_t dexterityMod;
    std::int32_t agilityMod;
    std::int32_t intelligenceMod;
    std::int32_t visionMod;
    std::int32_t recoveryMod;
    Item weapon;
    Item shield;
    Item armor;
    std::int32_t defenseMod;
    std::int32_t toHitMod;
    std::int32_t magicToHitMod;
    std::int32_t magicDamageMod;
    std::int32_t attackRange;
    std::int32_t reserved;
    std::int32_t scanned;
    std::int32_t scanDifficulty;
    std::int32_t alerted;
    std::int32_t x;
    std::int32_t y;
    // Either both target coordinates are -1, for no target, or they name a cell on the map. The
    // loader checks this for empty slots too.
    std::int32_t targetX;
    std::int32_t targetY;
    // Indexed through cellIndex. It takes up nearly the whole record: 6,561 numbers of 4 bytes are
    // 26,244, so heading starts at 344 + 26,244 = 26,588.
    std::int32_t trail[kGridCells];
    // One of the Direction values 1..8 while the monster is live; clearing sets 0, which is no
    // direction.
    std::int32_t heading;
    Item supplies;
    std::int32_t magical;
    std::int32_t fleeChance;
    std::int32_t regenChance;
};

static_assert(sizeof(Monster) == 26676);
static_assert(offsetof(Monster, typeId) == 0);
static_assert(offsetof(Monster, strength) == 4);
static_assert(offsetof(Monster, endurance) == 8);
static_assert(offsetof(Monster, dexterity) == 12);
static_assert(offsetof(Monster, agility) == 16);
static_assert(offsetof(Monster, intelligence) == 20);
static_assert(offsetof(Monster, vision) == 24);
static_assert(offsetof(Monster, recovery) == 28);
static_assert(offsetof(Monster, maxHitPoints) == 32);
static_assert(offsetof(Monster, hitPoints) == 36);
static_assert(offsetof(Monster, experience) == 40);
static_assert(offsetof(Monster, totalExperience) == 44);
static_assert(offsetof(Monster, strengthMod) == 48);
static_assert(offsetof(Monster, enduranceMod) == 52);
static_assert(offsetof(Monster, dexterityMod) == 56);
static_assert(offsetof(Monster, agilityMod) == 60);
static_assert(offsetof(Monster, intelligenceMod) == 64);
static_assert(offsetof(Monster, visionMod) == 68);
static_assert(offsetof(Monster, recoveryMod) == 72);
static_assert(offsetof(Monster, weapon) == 76);
static_assert(offsetof(Monster, shield) == 148);
static_assert(offsetof(Monster, armor) == 220);
static_assert(offsetof(Monster, defenseMod) == 292);
static_assert(offsetof(Monster, toHitMod) == 296);
static_assert(offsetof(Monster, magicToHitMod) == 300);
static_assert(offsetof(Monster, magicDamageMod) == 304);
static_assert(offsetof(Monster, attackRange) == 308);
static_assert(offsetof(Monster, reserved) == 312);
static_assert(offsetof(Monster, scanned) == 316);
static_assert(offsetof(Monster, scanDifficulty) == 320);
static_assert(offsetof(Monster, alerted) == 324);
static_assert(offsetof(Monster, x) == 328);
static_assert(offsetof(Monster, y) == 332);
static_assert(offsetof(Monster, targetX) == 336);
static_assert(offsetof(Monster, targetY) == 340);
static_assert(offsetof(Monster, trail) == 344);
static_assert(offsetof(Monster, heading) == 26588);
static_assert(offsetof(Monster, supplies) == 26592);
static_assert(offsetof(Monster, magical) == 26664);
static_assert(offsetof(Monster, fleeChance) == 26668);
static_assert(offsetof(Monster, regenChance) == 26672);

// Slots count from 1, which leaves 0 free as the answer for no monster: 1 and 15 pass, 0 and 16 do
// not.
constexpr bool isMonsterSlot(int slot) { return slot >= 1 && slot <= kMonsterSlots; }
// Looks at typeId only, so hit points of 0 do not by themselves empty a slot.
bool isLive(const Monster& m);

void clearMonster(Monster& monster);
// Zeroes the trail on the map cells.
void clearTrailCells(Monster& monster);
