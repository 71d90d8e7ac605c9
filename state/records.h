#pragma once
// The two records that hold the whole game and are also the save files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/grid.h"
#include "state/item.h"
#include "state/monster.h"

namespace TileCode {
inline constexpr std::int32_t Wall = 1;
inline constexpr std::int32_t SecretWall = 2;
inline constexpr std::int32_t Floor = 3;
inline constexpr std::int32_t StairsUp = 4;
inline constexpr std::int32_t StairsDown = 5;
inline constexpr std::int32_t DoorClosedNS = 6;
inline constexpr std::int32_t DoorClosedEW = 7;
inline constexpr std::int32_t DoorOpenEW = 8;
inline constexpr std::int32_t DoorOpenNS = 9;
inline constexpr std::int32_t Water = 11;
}  // namespace TileCode

bool isKnownTile(std::int32_t code);
// The tile a closed door becomes when it opens; 0 for every other tile.
constexpr std::int32_t openedDoor(std::int32_t tile) {
    if (tile == TileCode::DoorClosedNS) return TileCode::DoorOpenNS;
    if (tile == TileCode::DoorClosedEW) return TileCode::DoorOpenEW;
    return 0;
}
constexpr bool isClosedDoor(std::int32_t tile) { return openedDoor(tile) != 0; }
// Walls, secret walls and closed doors: what stops sight, noise and monsters.
constexpr bool isBarrier(std::int32_t tile) {
    return tile == TileCode::Wall || tile == TileCode::SecretWall || isClosedDoor(tile);
}
// Ground that creatures and items may stand on.
constexpr bool isOpenGround(std::int32_t tile) { return tile == TileCode::Floor || tile == TileCode::Water; }

struct TrapCell {
    std::int32_t kind;
    std::int32_t armed;
    std::int32_t found;
    std::int32_t damage;
    std::int32_t difficulty;
};
static_assert(sizeof(TrapCell) == 20);
static_assert(offsetof(TrapCell, kind) == 0);
static_assert(offsetof(TrapCell, armed) == 4);
static_assert(offsetof(TrapCell, found) == 8);
static_assert(offsetof(TrapCell, damage) == 12);
static_assert(offsetof(TrapCell, difficulty) == 16);

struct DoorCell {
    std::int32_t locked;
    std::int32_t lockStrength;
};
static_assert(sizeof(DoorCell) == 8);
static_assert(offsetof(DoorCell, locked) == 0);
static_assert(offsetof(DoorCell, lockStrength) == 4);

inline constexpr int kDepths = 25;

// Packed to 4 so that the double grid sits at its file offset and the record
// still ends at an offset that is not a multiple of 8.
#pragma pack(push, 4)
struct Level {
    std::int32_t tiles[kGridCells];
    TrapCell traps[kGridCells];
    Item floorItems[kGridCells];
    std::int32_t seen[kGridCells];
    std::int32_t explored[kGridCells];
    DoorCell doors[kGridCells];
    std::int32_t hiddenRoom[kGridCells];
    std::int32_t padding;
    double noise[kGridCells];
    Monster monsters[kMonsterSlots];  // slot s at index s - 1
    std::int32_t dark;
    std::int32_t stairsUpX;
    std::int32_t stairsUpY;
    std::int32_t stairsDownX;
    std::int32_t stairsDownY;
    std::int32_t levelExits[kDepths];  // depth n at index n - 1
    std::int32_t layoutKind;
    std::int32_t levelNumber;
    std::int32_t entryFlag;
    std::int32_t showHealthBars;
};
#pragma pack(pop)

static_assert(sizeof(Level) == 1213844);
static_assert(offsetof(Level, tiles) == 0);
static_assert(offsetof(Level, traps) == 26244);
static_assert(offsetof(Level, floorItems) == 157464);
static_assert(offsetof(Level, seen) == 629856);
static_assert(offsetof(Level, explored) == 656100);
static_assert(offsetof(Level, doors) == 682344);
static_assert(offsetof(Level, hiddenRoom) == 734832);
static_assert(offsetof(Level, padding) == 761076);
static_assert(offsetof(Level, noise) == 761080);
static_assert(offsetof(Level, monsters) == 813568);
static_assert(offsetof(Level, dark) == 1213708);
static_assert(offsetof(Level, stairsUpX) == 1213712);
static_assert(offsetof(Level, stairsUpY) == 1213716);
static_assert(offsetof(Level, stairsDownX) == 1213720);
static_assert(offsetof(Level, stairsDownY) == 1213724);
static_assert(offsetof(Level, levelExits) == 1213728);
static_assert(offsetof(Level, layoutKind) == 1213828);
static_assert(offsetof(Level, levelNumber) == 1213832);
static_assert(offsetof(Level, entryFlag) == 1213836);
static_assert(offsetof(Level, showHealthBars) == 1213840);

struct Player {
    NameField name;
    std::uint8_t padding[3];
    std::int32_t strength;
    std::int32_t endurance;
    std::int32_t dexterity;
    std::int32_t agility;
    std::int32_t intelligence;
    std::int32_t vision;
    std::int32_t recovery;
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
    std::int32_t meleeCombat;
    std::int32_t dodge;
    std::int32_t scan;
    std::int32_t sword;
    std::int32_t axe;
    std::int32_t spear;
    std::int32_t mace;
    std::int32_t flail;
    std::int32_t bow;
    std::int32_t crossbow;
    std::int32_t shield;
    std::int32_t combatAwareness;
    std::int32_t stealth;
    std::int32_t search;
    std::int32_t disarmTrap;
    std::int32_t picklock;
    std::int32_t readAncient;
    std::int32_t evaluateMagicItem;
    std::int32_t useMagicItem;
    std::int32_t meleeCombatMod;
    std::int32_t dodgeMod;
    std::int32_t scanMod;
    std::int32_t swordMod;
    std::int32_t axeMod;
    std::int32_t spearMod;
    std::int32_t maceMod;
    std::int32_t flailMod;
    std::int32_t bowMod;
    std::int32_t crossbowMod;
    std::int32_t shieldMod;
    std::int32_t combatAwarenessMod;
    std::int32_t stealthMod;
    std::int32_t searchMod;
    std::int32_t disarmTrapMod;
    std::int32_t picklockMod;
    std::int32_t readAncientMod;
    std::int32_t evaluateMagicItemMod;
    std::int32_t useMagicItemMod;
    std::int32_t coins;
    std::int32_t x;
    std::int32_t y;
    Item lightSlot;
    std::int32_t foundCrown;
    std::int32_t foundRedOrb;
    std::int32_t foundBlueOrb;
    std::int32_t foundGreenOrb;
    std::int32_t foundYellowOrb;
    std::int32_t foundWhiteOrb;
    Item inventory[27];
    Item rightHand;
    Item leftHand;
    Item armor;
    Item ringRight;
    Item ringLeft;
    Item neck;
    std::int32_t defenseMod;
    std::int32_t toHitMod;
    std::int32_t damageMod;
    std::int32_t armorMod;
    std::int32_t magicAttackMod;
    std::int32_t magicDefenseMod;
    std::int32_t dodging;
    std::int32_t quiet;
};

static_assert(sizeof(Player) == 2764);
static_assert(offsetof(Player, name) == 0);
static_assert(offsetof(Player, padding) == 21);
static_assert(offsetof(Player, strength) == 24);
static_assert(offsetof(Player, endurance) == 28);
static_assert(offsetof(Player, dexterity) == 32);
static_assert(offsetof(Player, agility) == 36);
static_assert(offsetof(Player, intelligence) == 40);
static_assert(offsetof(Player, vision) == 44);
static_assert(offsetof(Player, recovery) == 48);
static_assert(offsetof(Player, maxHitPoints) == 52);
static_assert(offsetof(Player, hitPoints) == 56);
static_assert(offsetof(Player, experience) == 60);
static_assert(offsetof(Player, totalExperience) == 64);
static_assert(offsetof(Player, strengthMod) == 68);
static_assert(offsetof(Player, enduranceMod) == 72);
static_assert(offsetof(Player, dexterityMod) == 76);
static_assert(offsetof(Player, agilityMod) == 80);
static_assert(offsetof(Player, intelligenceMod) == 84);
static_assert(offsetof(Player, visionMod) == 88);
static_assert(offsetof(Player, recoveryMod) == 92);
static_assert(offsetof(Player, meleeCombat) == 96);
static_assert(offsetof(Player, useMagicItem) == 168);
static_assert(offsetof(Player, meleeCombatMod) == 172);
static_assert(offsetof(Player, useMagicItemMod) == 244);
static_assert(offsetof(Player, coins) == 248);
static_assert(offsetof(Player, x) == 252);
static_assert(offsetof(Player, y) == 256);
static_assert(offsetof(Player, lightSlot) == 260);
static_assert(offsetof(Player, foundCrown) == 332);
static_assert(offsetof(Player, foundRedOrb) == 336);
static_assert(offsetof(Player, foundBlueOrb) == 340);
static_assert(offsetof(Player, foundGreenOrb) == 344);
static_assert(offsetof(Player, foundYellowOrb) == 348);
static_assert(offsetof(Player, foundWhiteOrb) == 352);
static_assert(offsetof(Player, inventory) == 356);
static_assert(offsetof(Player, rightHand) == 2300);
static_assert(offsetof(Player, leftHand) == 2372);
static_assert(offsetof(Player, armor) == 2444);
static_assert(offsetof(Player, ringRight) == 2516);
static_assert(offsetof(Player, ringLeft) == 2588);
static_assert(offsetof(Player, neck) == 2660);
static_assert(offsetof(Player, defenseMod) == 2732);
static_assert(offsetof(Player, toHitMod) == 2736);
static_assert(offsetof(Player, damageMod) == 2740);
static_assert(offsetof(Player, armorMod) == 2744);
static_assert(offsetof(Player, magicAttackMod) == 2748);
static_assert(offsetof(Player, magicDefenseMod) == 2752);
static_assert(offsetof(Player, dodging) == 2756);
static_assert(offsetof(Player, quiet) == 2760);

inline constexpr int kPackSlots = 26;  // inventory records 0..25; record 26 is never used

// The single program-wide records.
extern Level& level;
extern Player& player;

// Departure count of depth n (1..25).
std::int32_t& levelExitsOf(int depth);
// The departure count of the current depth, and adding one departure to it. A
// level number outside 1..25, as during character generation, has none.
int exitsOfCurrentDepth();
void countDepartureFromCurrentDepth();

void clearLevel();

// Slot 1..15 of the Level's monster table.
Monster& monsterSlot(int slot);
void clearAllMonsters();
// Slot number of the first live monster on the cell, in slot order, or 0.
int monsterAt(int x, int y);
int isMonsterAt(int x, int y);
bool monsterCanEnter(int x, int y);

bool playerInWater();

// Zeroes both records, as at start-up.
void resetRecords();

// Adds a heal (or, when negative, a harm) to hitPoints, never past maximum (a
// value already above it drops to it). Summed wide and held at the int32 ends:
// maximum hit points and blows grow without limit in a long game.
void healUpTo(std::int32_t& hitPoints, int amount, std::int32_t maximum);
// Adds to the player's experience and total experience, each held at the ends
// of int32, which a long game can reach.
void gainExperience(int amount);

// A wide sum brought back into int32, held at its ends: long play (experience,
// raised attributes, stacked bonuses) can push a record number past them.
constexpr std::int32_t heldToInt32(std::int64_t n) {
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(n);
}
// A record number widened, so that sums of them cannot overflow before they are held.
constexpr std::int64_t wide(std::int32_t n) { return n; }
// field += amount, held at the int32 ends.
inline void addHeld(std::int32_t& field, std::int64_t amount) { field = heldToInt32(std::int64_t{field} + amount); }

void setPlayerName(std::string_view text);
std::string playerName();  // the stored text, untrimmed
