/*
 * Checks how monsters come into the level's slot table and what they leave on the floor when they
 * die. populateLevel fills the table, wanderingMonsterCheck adds to the first free slot by chance,
 * and killAllMonsters frees slots by zeroing their types. dropMonsterGear then turns a slot's
 * weapon, shield, armor and supplies into floor items around the corpse. The tests share the
 * global level, player and random stream, so they reseed wherever the outcome must be repeatable
 * or predicted.
 */
#include <cstring>
#include <limits>
#include <vector>

#include "catalog/monster_catalog.h"
#include "monsters/spawning.h"
#include "test_support.h"

namespace {

class MonsterSpawning : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 78, 78);
        level.levelNumber = 1;
        player.x = 40;
        player.y = 40;
        player.strength = player.endurance = player.dexterity = 50;
        player.agility = player.intelligence = 50;
    }

    // Copies the raw bytes of the whole table, so a before and after comparison notices a change
    // in any field of any slot.
    static std::vector<unsigned char> monsterTable() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(level.monsters);
        return {bytes, bytes + sizeof level.monsters};
    }
};

// A map crowded with what a monster must never stand on.
void clutterMap() {
    for (int x = 1; x <= 78; ++x) {
        for (int y = 1; y <= 78; ++y) {
            const int i = cellIndex(x, y);
            // Remainders 0 to 4 replace the tile and 5 to 8 leave it, so blocked and open cells
            // are mixed all over the map. For example, (1,1) gives 10 % 9 = 1, a secret wall, and
            // (2,1) gives 17 % 9 = 8, left as it was.
            switch ((x * 7 + y * 3) % 9) {
                case 0: level.tiles[i] = TileCode::Wall; break;
                case 1: level.tiles[i] = TileCode::SecretWall; break;
                case 2: level.tiles[i] = TileCode::DoorClosedNS; break;
                case 3: level.tiles[i] = TileCode::DoorClosedEW; break;
                case 4: level.tiles[i] = TileCode::Water; break;
                default: break;
            }
        }
    }
    // The player at (40,40) would otherwise stand in water, since (280 + 120) % 9 is 4.
    level.tiles[cellIndex(player.x, player.y)] = TileCode::Floor;
}

bool blocksMonsters(int tile) {
    return tile == TileCode::Wall || tile == TileCode::SecretWall || tile == TileCode::DoorClosedNS ||
           tile == TileCode::DoorClosedEW;
}

Monster& placeDeadMonster(int x, int y) {
    // Slot 4 is fixed here because the drop tests pass 4 to dropMonsterGear. The reference points
    // into the level, so a test can check the slot's gear after the drop.
    Monster& m = monsterSlot(4);
    clearMonster(m);
    m.typeId = 2041;
    m.x = x;
    m.y = y;
    return m;
}

void giveGear(Item& item, int category, int typeId) {
    item.category = category;
    item.typeId = typeId;
}

int itemsOnFloor() {
    int n = 0;
    for (const Item& item : level.floorItems) n += item.category != 0;
    return n;
}

const Item& floorAt(int x, int y) { return level.floorItems[cellIndex(x, y)]; }

}  // namespace

TEST_F(MonsterSpawning, NewLevelHasFifteenMonstersOnOpenCells) {
    clutterMap();
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        seedRandom(seed);
        populateLevel();
        for (int s = 1; s <= kMonsterSlots; ++s) {
            const Monster& m = monsterSlot(s);
            SCOPED_TRACE("seed " + std::to_string(seed) + " slot " + std::to_string(s));
            ASSERT_TRUE(isLive(m));
            EXPECT_FALSE(m.x == player.x && m.y == player.y);
            EXPECT_FALSE(blocksMonsters(level.tiles[cellIndex(m.x, m.y)]));
            // The lookup goes from position back to slot. If two monsters stood on one cell it
            // could name just one of them, and the check would fail for the other.
            EXPECT_EQ(monsterAt(m.x, m.y), s) << "two monsters share a cell";
        }
        EXPECT_EQ(freeMonsterSlot(), -1);
    }
}

TEST_F(MonsterSpawning, WanderingCheckFillsOnlyAFreeSlot) {
    level.levelNumber = 25;  // the check always succeeds
    populateLevel();
    const std::vector<unsigned char> full = monsterTable();
    wanderingMonsterCheck();
    EXPECT_EQ(monsterTable(), full) << "a full table gained a monster";

    killAllMonsters();
    for (int s = 1; s <= kMonsterSlots; ++s) EXPECT_EQ(monsterSlot(s).typeId, 0);
    // With success certain, one check for each slot must fill the emptied table exactly; a single
    // miss would leave freeMonsterSlot something to return.
    for (int s = 1; s <= kMonsterSlots; ++s) wanderingMonsterCheck();
    EXPECT_EQ(freeMonsterSlot(), -1);
}

// A slot is free exactly when it holds no live monster: every empty type a save may carry.
TEST_F(MonsterSpawning, FreeSlotIsTheFirstWithNoLiveMonster) {
    for (const std::int32_t empty : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(empty);
        populateLevel();
        monsterSlot(9).typeId = empty;
        EXPECT_FALSE(isLive(monsterSlot(9)));
        EXPECT_EQ(freeMonsterSlot(), 9);
        // Slot 9 is still empty here, so returning 2 shows that the lowest free slot wins and not
        // the one freed last.
        monsterSlot(2).typeId = empty;
        EXPECT_EQ(freeMonsterSlot(), 2);
    }
}

TEST_F(MonsterSpawning, KillAllOnlyEmptiesTheTypes) {
    populateLevel();
    const Monster before = monsterSlot(6);
    killAllMonsters();
    const Monster& after = monsterSlot(6);
    EXPECT_EQ(after.typeId, 0);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(std::memcmp(&after.weapon, &before.weapon, sizeof(Item)), 0);
    EXPECT_EQ(std::memcmp(&after.supplies, &before.supplies, sizeof(Item)), 0);

    // A refilled slot keeps what creation does not write.
    monsterSlot(1).targetX = 12;
    monsterSlot(1).targetY = 13;
    monsterSlot(1).trail[cellIndex(12, 13)] = 2;
    monsterSlot(1).recovery = 77;
    level.levelNumber = 25;
    wanderingMonsterCheck();
    const Monster& refilled = monsterSlot(1);
    EXPECT_TRUE(isLive(refilled));
    EXPECT_EQ(refilled.targetX, 12);
    EXPECT_EQ(refilled.targetY, 13);
    EXPECT_EQ(refilled.trail[cellIndex(12, 13)], 2);
    EXPECT_EQ(refilled.recovery, 77);
}

// The drops below need the inventory's dropItem.
TEST_F(MonsterSpawning, GiantBatDropsOnlyItsSupply) {
    Monster& bat = placeDeadMonster(20, 20);
    bat.typeId = 2002;
    giveGear(bat.weapon, ItemCategory::Weapon, 4050);
    setItemName(bat.weapon, "Bite");
    giveGear(bat.armor, ItemCategory::Armor, 3011);
    setItemName(bat.armor, "Fur Armor");
    giveGear(bat.supplies, ItemCategory::Supply, 103);
    // Bite and fur are skipped without using up a cell, which is why the supply lands on the
    // corpse's own cell. The skipped pieces are emptied from the slot as well.
    dropMonsterGear(4);
    EXPECT_EQ(itemsOnFloor(), 1);
    EXPECT_EQ(floorAt(20, 20).category, ItemCategory::Supply);
    EXPECT_EQ(floorAt(20, 20).typeId, 103);
    for (const Item* gear : {&bat.weapon, &bat.shield, &bat.armor, &bat.supplies}) EXPECT_EQ(gear->category, 0);
}

TEST_F(MonsterSpawning, RealGearDropsAsItsCounterpartAroundTheCorpse) {
    struct Case {
        int weapon, armor, droppedWeapon, droppedArmor;
    };
    // Dropped weapons have their type lowered by 3400 (4001 becomes 601) and dropped armor by 2300
    // (3007 becomes 707). Shields and supplies keep their type.
    for (const Case c : {Case{4001, 3001, 601, 701}, Case{4049, 3007, 649, 707}, Case{4042, 3004, 642, 704}}) {
        // Every case reuses the same corpse cell, so the count of 4 below depends on no items
        // being left over from the case before.
        openMap(1, 1, 78, 78);
        Monster& m = placeDeadMonster(30, 30);
        giveGear(m.weapon, ItemCategory::Weapon, c.weapon);
        giveGear(m.shield, ItemCategory::Shield, 803);
        giveGear(m.armor, ItemCategory::Armor, c.armor);
        setItemName(m.armor, "Leather Armor");
        giveGear(m.supplies, ItemCategory::Ammunition, 72);
        dropMonsterGear(4);
        SCOPED_TRACE("weapon " + std::to_string(c.weapon));
        EXPECT_EQ(itemsOnFloor(), 4);
        EXPECT_EQ(floorAt(30, 30).typeId, c.droppedWeapon);  // the corpse's own cell
        EXPECT_EQ(floorAt(30, 29).typeId, 803);              // then north
        EXPECT_EQ(floorAt(31, 30).typeId, c.droppedArmor);   // east
        EXPECT_EQ(itemName(floorAt(31, 30)), "Leather Armor");
        EXPECT_EQ(floorAt(30, 31).category, ItemCategory::Ammunition);  // south
    }
}

TEST_F(MonsterSpawning, WalledInCorpseLosesWhatFindsNoCell) {
    openMap(10, 10, 10, 11);  // the corpse's cell and one cell south of it
    level.tiles[cellIndex(11, 11)] = TileCode::Water;
    giveGear(level.floorItems[cellIndex(11, 11)], ItemCategory::Supply, 101);  // taken already
    Monster& m = placeDeadMonster(10, 10);
    giveGear(m.weapon, ItemCategory::Weapon, 4010);
    giveGear(m.shield, ItemCategory::Shield, 801);
    giveGear(m.armor, ItemCategory::Armor, 3002);
    giveGear(m.supplies, ItemCategory::Supply, 105);
    // The weapon takes the corpse's cell and the shield the one to the south. The water at (11,11)
    // is open but already holds an item, so armor and supplies are lost; the floor count is those
    // two plus the item that lay there.
    dropMonsterGear(4);
    EXPECT_EQ(itemsOnFloor(), 3);
    EXPECT_EQ(floorAt(10, 10).typeId, 610);
    EXPECT_EQ(floorAt(10, 11).typeId, 801);
    EXPECT_EQ(floorAt(11, 11).typeId, 101);
    for (const Item* gear : {&m.weapon, &m.shield, &m.armor, &m.supplies}) EXPECT_EQ(gear->category, 0);
}

TEST_F(MonsterSpawning, WanderingChanceIsDrawnFirstEvenForAFullTable) {
    populateLevel();
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        seedRandom(seed);
        // Advances the stream by just the chance roll. The number after it must match the one
        // after wanderingMonsterCheck, so a full table may neither skip the roll nor draw anything
        // more.
        percentChance(4);
        const int next = randomK();
        seedRandom(seed);
        wanderingMonsterCheck();
        EXPECT_EQ(randomK(), next) << "seed " << seed;
    }

    monsterSlot(7).typeId = 0;  // one free slot on level 1: a 4 % chance
    int created = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        seedRandom(seed);
        // Rolling first from the same seed predicts the check's own roll, because that is the
        // first thing it draws. The seed is then set again to give the check the same stream.
        const bool chance = percentChance(4) == 1;
        seedRandom(seed);
        wanderingMonsterCheck();
        ASSERT_EQ(isLive(monsterSlot(7)), chance) << "seed " << seed;
        if (chance) {
            ++created;
            // Frees the slot for the next seed; left filled, it would look like a success on every
            // later roll.
            monsterSlot(7).typeId = 0;
        }
    }
    // Guards against an empty pass: with no success among the 400 seeds, the creating side would
    // never have been tried.
    EXPECT_GT(created, 0);
}

TEST_F(MonsterSpawning, HidesAndNaturalAttacksNeverReachTheFloor) {
    struct Case {
        const char* what;
        int weapon, armor, supplyCategory, supplyType;
        std::vector<int> dropped;  // floor types in drop order: own cell, then N, E, S
    };
    // Weapons 4051 and 4052 and armors 3008, 3012 and 3013 vanish, while lower types drop as their
    // counterparts. What does drop closes ranks: the archer's bow lands on the first spot as 644
    // and the ammunition on the second, with no gap for the feathers.
    const Case cases[] = {
        {"archer in feathers", 4044, 3012, ItemCategory::Ammunition, 72, {644, 72}},
        {"rock golem", 4052, 3013, ItemCategory::Supply, 105, {105}},
        {"clawed beast in plate", 4051, 3007, ItemCategory::Supply, 101, {707, 101}},
        {"swordsman in hide", 4009, 3008, ItemCategory::Supply, 102, {609, 102}},
    };
    const Position spots[] = {{30, 30}, {30, 29}, {31, 30}, {30, 31}};
    for (const Case& c : cases) {
        openMap(1, 1, 78, 78);
        Monster& m = placeDeadMonster(30, 30);
        giveGear(m.weapon, ItemCategory::Weapon, c.weapon);
        giveGear(m.armor, ItemCategory::Armor, c.armor);
        giveGear(m.supplies, c.supplyCategory, c.supplyType);
        dropMonsterGear(4);
        SCOPED_TRACE(c.what);
        ASSERT_EQ(itemsOnFloor(), static_cast<int>(c.dropped.size()));
        for (std::size_t i = 0; i < c.dropped.size(); ++i)
            EXPECT_EQ(floorAt(spots[i].x, spots[i].y).typeId, c.dropped[i]);
    }
}
