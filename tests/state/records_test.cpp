/*
 * Pins down which words of the item, level and monster records the clearing functions reset and
 * which they leave. Each record is first filled with a known pattern, then cleared, and the words
 * are compared with the pattern or the reset value. Other tests cover the item's kind, name and
 * swap, and the questions the level answers about monsters.
 */
#include <array>
#include <cstring>

#include "test_support.h"

namespace {

struct ClearCase {
    std::int32_t category;
    std::array<bool, 10> zeroed;  // which props words clearItem zeroes
    // This wins over zeroed in the check, so the flag given for the same word has no effect.
    int setToOne;                 // word set to 1 instead, or -1
};

// Z and K keep the table below readable as one column per props word: zeroed or kept.
constexpr bool Z = true, K = false;
const ClearCase kClearCases[] = {
    {ItemCategory::Supply, {Z, Z, Z, K, K, K, K, K, K, K}, -1},
    {ItemCategory::Necklace, {Z, Z, Z, Z, Z, Z, K, K, K, K}, -1},
    {ItemCategory::Potion, {Z, K, Z, K, Z, K, K, K, K, K}, -1},
    {ItemCategory::Ring, {Z, Z, Z, Z, Z, Z, K, K, K, K}, -1},
    {ItemCategory::Wand, {Z, Z, Z, Z, K, K, K, K, K, K}, -1},
    {ItemCategory::Weapon, {Z, K, Z, Z, Z, Z, Z, Z, Z, K}, word::weapon::hands},
    {ItemCategory::Armor, {Z, Z, Z, Z, Z, Z, Z, Z, K, K}, -1},
    {ItemCategory::Light, {Z, Z, K, K, K, K, K, K, K, K}, -1},
    {ItemCategory::Ammunition, {Z, K, K, K, K, K, K, K, K, K}, -1},
    {ItemCategory::Shield, {Z, Z, Z, Z, Z, Z, Z, Z, K, K}, -1},
    {ItemCategory::Scroll, {Z, Z, Z, K, K, K, K, K, K, K}, -1},
};

Item filledItem(std::int32_t category) {
    Item item;
    // Gives every byte a known nonzero value first, so that bytes no later line sets, such as the
    // padding, can be compared too.
    std::memset(&item, 0x5A, sizeof item);
    item.category = category;
    item.typeId = 777;
    setItemName(item, "Leftover");
    // Each word gets its own value, none of them 0 or 1, so a kept word cannot pass for a cleared
    // one or for its neighbour.
    for (int i = 0; i < 10; ++i) item.props[i] = 100 + i;
    return item;
}

}  // namespace

TEST(ItemRecord, ClearItemZeroesExactlyTheWordsOfItsCategory) {
    for (const ClearCase& c : kClearCases) {
        SCOPED_TRACE("category " + std::to_string(c.category));
        Item item = filledItem(c.category);
        clearItem(item);
        EXPECT_EQ(item.category, 0);
        EXPECT_EQ(item.typeId, 0);
        EXPECT_EQ(itemName(item), "Leftover");
        for (int i = 0; i < 10; ++i) {
            // For a potion word 1 is kept and must still be 101, while word 2 must be 0. For a
            // weapon the hands word must be 1.
            const int expected = i == c.setToOne ? 1 : (c.zeroed[static_cast<std::size_t>(i)] ? 0 : 100 + i);
            // The message gives the place in the record: props starts at byte 32 with 4 bytes a
            // word, so word 3 is at 44.
            EXPECT_EQ(item.props[i], expected) << "word at offset " << 32 + 4 * i;
        }
    }
}

TEST(ItemRecord, ClearItemOnEmptyOrQuestRecordOnlyResetsCategory) {
    // None of these categories has a row in the table above, so even typeId must survive, unlike
    // for the kinds listed there.
    for (const std::int32_t category : {0, 901, 906, 12, -3}) {
        Item item = filledItem(category);
        clearItem(item);
        EXPECT_EQ(item.category, 0);
        EXPECT_EQ(item.typeId, 777);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(item.props[i], 100 + i);
    }
}

TEST(ItemRecord, ItemKindByCategory) {
    struct Case {
        std::int32_t category, typeId, kind;
    };
    // Categories 1 and 11 take their kind from typeId, while 901 and 906 are their own kind
    // whatever typeId says. The neighbours 12, 900 and 907 give 0, as does an empty record that
    // still has a typeId.
    for (const Case c : {Case{1, 104, 104}, Case{11, 1022, 1022}, Case{901, 0, 901}, Case{906, 5, 906}, Case{0, 104, 0},
                         Case{12, 5, 0}, Case{900, 5, 0}, Case{907, 5, 0}}) {
        Item item = filledItem(c.category);
        item.typeId = c.typeId;
        EXPECT_EQ(itemKind(item), c.kind) << "category " << c.category;
    }
}

TEST(ItemRecord, SwapItemsExchangesAllBytes) {
    Item a = filledItem(6), b = filledItem(3);
    // filledItem gives both items the same padding; it has to differ here, or a swap that skipped
    // those bytes would pass.
    std::memset(b.padding, 0x11, sizeof b.padding);
    const Item oldA = a, oldB = b;
    swapItems(a, b);
    EXPECT_EQ(std::memcmp(&a, &oldB, sizeof(Item)), 0);
    EXPECT_EQ(std::memcmp(&b, &oldA, sizeof(Item)), 0);
}

TEST(ItemRecord, NamesAreCutToTwentyCharactersAndZeroFilled) {
    Item item = filledItem(1);
    // The 21st character, X, must be dropped so that index 20 can hold the closing zero.
    setItemName(item, "12345678901234567890X");
    EXPECT_EQ(itemName(item), "12345678901234567890");
    EXPECT_EQ(item.name[20], '\0');
    setItemName(item, " Leather Armor");
    EXPECT_EQ(itemName(item), " Leather Armor");
    // The new name is 14 characters long, so the rest of the longer name before it must be zeroed
    // from index 14 on.
    for (std::size_t i = 14; i < sizeof item.name; ++i) EXPECT_EQ(item.name[i], '\0');
}

class LevelRecord : public GameTest {};

TEST_F(LevelRecord, ClearLevelResetsMapCellsAndLeavesTheRestAlone) {
    // Fill the whole record with a pattern, then clear.
    std::memset(static_cast<void*>(&level), 0x07, sizeof(Level));
    level.dark = 1;
    level.levelNumber = 9;
    // The pattern is no item category, so this one cell is made a weapon to see clearLevel treat a
    // floor item by its category, as clearItem does.
    level.floorItems[cellIndex(4, 4)].category = ItemCategory::Weapon;
    clearLevel();

    for (int x = 0; x <= 80; ++x) {
        for (int y = 0; y <= 80; ++y) {
            const int i = cellIndex(x, y);
            // The arrays hold 81 cells each way, but clearing covers only 0 to 79; row and column
            // 80 keep the pattern, four bytes of 0x07 to a word.
            if (x == 80 || y == 80) {
                EXPECT_EQ(level.tiles[i], 0x07070707) << x << "," << y;
                EXPECT_EQ(level.seen[i], 0x07070707);
                continue;
            }
            ASSERT_EQ(level.tiles[i], TileCode::Wall);
            ASSERT_EQ(level.seen[i], 0);
            ASSERT_EQ(level.explored[i], 0);
            ASSERT_EQ(level.hiddenRoom[i], 0);
            ASSERT_EQ(level.doors[i].locked, 0);
            ASSERT_EQ(level.traps[i].armed, 0);
            ASSERT_EQ(level.floorItems[i].category, 0);
        }
    }
    // The weapon at (4, 4) was cleared as a weapon, which sets its hands word to 1 and not 0.
    EXPECT_EQ(level.floorItems[cellIndex(4, 4)].props[word::weapon::hands], 1);
    EXPECT_EQ(level.dark, 0);
    EXPECT_EQ(level.levelNumber, 9);
    EXPECT_EQ(level.monsters[0].typeId, 0x07070707);
    EXPECT_EQ(level.stairsUpX, 0x07070707);
}

TEST_F(LevelRecord, MonsterQueriesFindOnlyLiveMonsters) {
    openMap(1, 1, 20, 20);
    player.x = 5;
    player.y = 5;
    monsterSlot(3).typeId = 0;  // empty slot standing on (7, 7) must not count
    monsterSlot(3).x = monsterSlot(3).y = 7;
    // Slots 9 and 12 share a cell on purpose: monsterAt must name the lower slot, and isMonsterAt
    // must still give 1, not a count.
    monsterSlot(9) = Monster{};
    monsterSlot(9).typeId = 2041;
    monsterSlot(9).x = monsterSlot(9).y = 7;
    monsterSlot(12).typeId = 2002;
    monsterSlot(12).x = monsterSlot(12).y = 7;
    EXPECT_EQ(monsterAt(7, 7), 9);
    EXPECT_EQ(isMonsterAt(7, 7), 1);
    // 0 stands for no monster, so callers must test for it before they use the result as a slot.
    EXPECT_EQ(monsterAt(8, 8), 0);

    EXPECT_FALSE(monsterCanEnter(7, 7));  // occupied
    EXPECT_FALSE(monsterCanEnter(5, 5));  // the player
    EXPECT_TRUE(monsterCanEnter(6, 6));
    for (const std::int32_t tile :
         {TileCode::Wall, TileCode::SecretWall, TileCode::DoorClosedNS, TileCode::DoorClosedEW}) {
        // Neither a monster nor the player is on (6, 6), so the tile alone decides the answer.
        level.tiles[cellIndex(6, 6)] = tile;
        EXPECT_FALSE(monsterCanEnter(6, 6)) << "tile " << tile;
    }
    for (const std::int32_t tile : {TileCode::Floor, TileCode::StairsUp, TileCode::StairsDown, TileCode::DoorOpenEW,
                                    TileCode::DoorOpenNS, TileCode::Water}) {
        level.tiles[cellIndex(6, 6)] = tile;
        EXPECT_TRUE(monsterCanEnter(6, 6)) << "tile " << tile;
    }
}

TEST_F(LevelRecord, ClearMonsterKeepsTheWordsItDoesNotOwn) {
    Monster& m = monsterSlot(1);
    // Every word becomes 0x03030303, which differs from both 0 and -1, so kept words can be told
    // from reset ones.
    std::memset(static_cast<void*>(&m), 0x03, sizeof(Monster));
    m.weapon.category = ItemCategory::Weapon;
    clearMonster(m);
    EXPECT_EQ(m.typeId, 0);
    // The target is reset to -1, not 0, since 0 is a coordinate on the map.
    EXPECT_EQ(m.targetX, -1);
    EXPECT_EQ(m.targetY, -1);
    EXPECT_EQ(m.alerted, 0);
    EXPECT_EQ(m.defenseMod, 0);
    EXPECT_EQ(m.visionMod, 0);
    EXPECT_EQ(m.weapon.category, 0);
    EXPECT_EQ(m.weapon.props[word::weapon::hands], 1);
    // The trail follows the level's rule: cells up to 79 are cleared, those at 80 are left.
    EXPECT_EQ(m.trail[cellIndex(79, 79)], 0);
    // These four words outlive clearMonster, so code that fills a slot again must set them itself
    // if the old values matter.
    EXPECT_EQ(m.recovery, 0x03030303);
    EXPECT_EQ(m.recoveryMod, 0x03030303);
    EXPECT_EQ(m.fleeChance, 0x03030303);
    EXPECT_EQ(m.regenChance, 0x03030303);
    EXPECT_EQ(m.trail[cellIndex(80, 3)], 0x03030303);
    EXPECT_EQ(m.trail[cellIndex(3, 80)], 0x03030303);
}
