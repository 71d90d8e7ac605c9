#pragma once
// The 52 monster types, their gear, and the creation of one monster.

#include <cstdint>
#include <string>
#include <string_view>

#include "state/monster.h"

// Gear marked kDrawnGear is drawn at creation: armor from 3001..3013, weapon
// from 4001..4049. A range of kRangeByWeapon comes from the supplies rule.
inline constexpr std::int32_t kDrawnGear = 0;
inline constexpr std::int32_t kRangeByWeapon = 0;

// One monster type: its name and look on the map, and the gear it carries.
struct MonsterTypeRow {
    std::int32_t typeId;
    std::string_view name;
    char glyph;
    std::uint32_t color;
    std::int32_t armor;      // fixed hide, or kDrawnGear
    std::int32_t weapon;     // fixed attack, or kDrawnGear
    bool shieldIfOneHanded;  // humanoids and the types with a drawn weapon
    std::int32_t range;      // a fixed attack range, or kRangeByWeapon
    bool magical;
    std::string_view eggName = {};  // its own name in easter-egg mode; none for most
};

// The row of a type kFirstMonsterType..kLastMonsterType, nullptr for any other number.
const MonsterTypeRow* monsterType(int typeId);

int monsterThreat();
std::string monsterName(const Monster& monster);
void createMonster(int slot);
void generateMonsterArmor(Item& item);
void generateMonsterWeapon(Item& item, Monster& monster);
void generateMonsterShield(Item& item);
void generateMonsterSupplies(int slot);
