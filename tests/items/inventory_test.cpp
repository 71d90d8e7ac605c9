/*
 * Tests the pack and equipment code by planting items in the global player and level records,
 * calling one operation, and comparing records, screen rows, messages and experience afterwards.
 * Keys come from a script: a prompt or notice takes the next key, and an empty script throws
 * KeyScriptExhausted, which several tests use to detect that a notice was waiting. Random outcomes
 * are fixed either by a skill too high or too low to matter or by seeding the generator and
 * replaying its draws. The fixture puts the player in the middle of an open map on level 1, and
 * looped tests rebuild whatever state an earlier case could have changed.
 */
#include "items/inventory.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

#include "display/messages.h"
#include "items/equipment.h"
#include "test_support.h"

namespace {

// The damage modifier is left out on purpose: the screen must then show "(+1, +0)" and the details
// "Damage mod: 0".
Item evaluatedClub() {
    return made(ItemCategory::Weapon, 601, "Club",
                {{word::weapon::evaluated, 1},
                 {word::weapon::toHitMod, 1},
                 {word::weapon::damage, 4},
                 {word::weapon::hands, 1},
                 {word::weapon::strengthNeeded, 50},
                 {word::weapon::skill, 1}});
}

// The evaluated word is not set, so the item starts unevaluated. A positive difficulty is used as
// it stands, while 0 makes each attempt roll one.
Item unevaluatedWeapon(int difficulty) {
    return made(ItemCategory::Weapon, 604, "Dagger", {{word::weapon::difficulty, difficulty}});
}

// The evaluated word keeps the asterisk off its inventory row, yet isEvaluated still answers 0 for
// food, so it can be evaluated repeatedly.
Item meat() {
    return made(ItemCategory::Supply, 101, "Hunk of meat",
                {{word::supply::evaluated, 1}, {word::supply::healthValue, 25}});
}

// Starts unevaluated. The first success pays difficulty plus expValue and sets expValue to 0, so
// these two numbers decide the expected gain.
Item rubyRing(int difficulty, int expValue) {
    return made(ItemCategory::Ring, 401, "Ruby Ring",
                {{word::jewel::difficulty, difficulty},
                 {word::jewel::expValue, expValue},
                 {word::jewel::bonusKind, 1},
                 {word::jewel::modifier, 2},
                 {word::jewel::magic, 1}});
}

// An 80-column row of spaces with texts at 1-based columns.
std::string rowOf(std::initializer_list<std::pair<int, std::string>> texts) {
    std::string row(80, ' ');
    // Column 40 becomes index 39. Replacing exactly text.size() characters keeps the row at 80,
    // provided the text fits; a longer one would lengthen the string and never match a screen row.
    for (const auto& [column, text] : texts) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

// Compares whole records byte by byte, so a lost property word counts as a difference even when
// name and category agree.
bool sameItem(const Item& a, const Item& b) { return std::memcmp(&a, &b, sizeof(Item)) == 0; }

class Inventory : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The player at (10, 10) has all eight neighbours inside this area, which the drop tests
        // rely on.
        openMap(5, 5, 20, 20);
        level.levelNumber = 1;
        player.x = 10;
        player.y = 10;
        // The spaces and lower case are deliberate: the inventory title must read "HERO".
        setPlayerName(" hero ");
    }

    // Returns a reference, so the same call both plants an item on the floor and inspects it
    // later.
    static Item& floorAt(int x, int y) { return level.floorItems[cellIndex(x, y)]; }

    static void fillPack() {
        // Stops before index kPackSlots, leaving the extra record at the end untouched so that a
        // test can check nothing is stored there.
        for (int i = 0; i < kPackSlots; ++i) player.inventory[i] = meat();
    }

    // Runs the inventory screen on a key script; a notice swallows the keys typed
    // after it, so such scripts end by running out of keys.
    void runInventory(const std::vector<std::string>& script) {
        // Keys are queued before the command starts because it reads them as it runs. Callers
        // check pendingKeys afterwards to see that the whole script was used.
        keys.pushKeys(script);
        try {
            inventoryCommand();
        } catch (const KeyScriptExhausted&) {}
    }
};

}  // namespace

TEST_F(Inventory, ScreenShowsQuestsSlotsAndPack) {
    player.foundCrown = 1;
    player.foundBlueOrb = 1;
    player.rightHand = evaluatedClub();
    player.lightSlot = made(ItemCategory::Light, 52, "Torch", {{word::light::turnsLeft, 500}});
    // Pack places run down two columns, two rows apart. Indices 0 to 17 (a to r) stand at column 2
    // from row 18, and 18 to 25 (s to z) at column 40 from row 18 again. Index 7 is therefore on
    // row 18 + 2 * 7 = 32, and so is index 25, as 18 + 2 * 7.
    player.inventory[0] = meat();
    player.inventory[1] = rubyRing(3, 40);
    // With no evaluated word the coins get an asterisk and their quantity stays hidden, whereas
    // the arrows below show their count without one.
    player.inventory[7] = made(ItemCategory::Supply, 105, "Bag of coins", {{word::supply::quantity, 40}});
    player.inventory[17] = made(ItemCategory::Ammunition, 72, "Arrows", {{word::ammunition::count, 15}});
    player.inventory[18] = made(ItemCategory::Scroll, 1003, "Scroll", {});
    // The name starts with a space, but the expected row has just one space between "z:" and
    // "Leather".
    player.inventory[25] =
        made(ItemCategory::Armor, 701, " Leather Armor", {{word::armor::evaluated, 1}, {word::armor::armorClass, 2}});
    drawInventoryScreen();
    drawInventoryBar();

    // 78 dashes from column 2 end at column 79, leaving both edge columns blank.
    const std::string dashes(78, '-');
    struct Golden {
        int row;
        std::string text;
    };
    const Golden rows[] = {
        {2, rowOf({{31, "Inventory for HERO"}})},
        {4, rowOf({{2, "Found Crown:      Yes"}, {40, "1 Right hand: Club (+1, +0)"}})},
        {6, rowOf({{2, "Found Red Orb:    No"}, {40, "2 Left hand: "}})},
        {8, rowOf({{2, "Found Blue Orb:   Yes"}, {40, "3 Armor: "}})},
        {14, rowOf({{2, "Found White Orb:  No"}, {40, "6 Neck: "}})},
        {16, rowOf({{40, "7 Light: Torch (500 turns)"}})},
        {17, rowOf({{2, dashes}})},
        {18, rowOf({{2, "a: Hunk of meat (25 health)"}, {40, "s: * Scroll"}})},
        {20, rowOf({{2, "b: * Ruby Ring"}, {40, "t: "}})},
        {32, rowOf({{2, "h: * Bag of coins"}, {40, "z: Leather Armor AC: 2 (+0)"}})},
        {34, rowOf({{2, "i: "}})},
        {52, rowOf({{2, "r: Arrows (15)"}})},
        {55, rowOf({{2, "* denotes item not evaluated."}})},
        {56, rowOf({{2, dashes}})},
        {58, rowOf({{2, "(e)val, e(x)amine, (w)ield/wear, (r)ead, re(m)ove, (d)rop, (q)uaff/eat, ESC"}})},
    };
    // Whole 80-column rows are compared, so stray text between or after the expected pieces fails
    // too.
    for (const Golden& g : rows) EXPECT_EQ(screenRow(g.row), g.text) << "row " << g.row;

    // Label and item name are coloured separately. "1 Right hand: " is 14 characters from column
    // 40, so column 54 is the first letter of the name; likewise "a: " from column 2 puts the name
    // at column 5.
    struct Colour {
        int row, column;
        std::uint32_t fg;
    };
    for (const Colour c :
         {Colour{2, 31, 0xFFFF00}, Colour{4, 2, 0xFFFFFF}, Colour{4, 40, 0xFFFFFF}, Colour{4, 54, 0xFFD700},
          Colour{17, 2, 0xFFFF00}, Colour{18, 2, 0xFFFFFF}, Colour{18, 5, 0xFA8072}, Colour{20, 5, 0x00CED1},
          Colour{55, 2, 0xFFFF00}, Colour{58, 2, 0xFFFFFF}}) {
        EXPECT_EQ(screenCell(c.row, c.column).fg, c.fg) << c.row << "," << c.column;
    }
}

TEST_F(Inventory, PickingUpFillsTheFirstFreePlace) {
    // Occupying the first place makes the pick-up go to index 1, which shows that it searches for
    // a gap.
    player.inventory[0] = meat();
    const Item scroll = made(ItemCategory::Scroll, 1022, "Scroll", {});
    floorAt(10, 10) = scroll;
    pickUp();
    EXPECT_TRUE(sameItem(player.inventory[1], scroll));
    EXPECT_EQ(floorAt(10, 10).category, ItemCategory::Empty);
    EXPECT_EQ(messageHistory()[0], "Added Scroll to pack.");

    pickUp();  // nothing left under the player
    EXPECT_EQ(player.inventory[2].category, ItemCategory::Empty);

    fillPack();
    floorAt(10, 10) = scroll;
    pickUp();
    // Index 0 is the newest message. No key is queued here, so a refusal given as a waiting notice
    // would throw; this one must go to the message list.
    EXPECT_EQ(messageHistory()[0], "No empty inventory slots.");
    // A refused pick-up must leave the floor item complete, or it would be lost.
    EXPECT_TRUE(sameItem(floorAt(10, 10), scroll));
    EXPECT_EQ(player.inventory[kPackSlots].category, ItemCategory::Empty) << "the 27th record is never used";
    EXPECT_EQ(firstFreeSlot(), -1);
}

TEST_F(Inventory, DropGoesToTheFirstOpenCellAroundThePlayer) {
    struct Case {
        const char* what;
        std::vector<Position> taken;  // cells that hold an item
        std::vector<std::pair<Position, int>> tiles;
        Position expected;
    };
    // Y grows southward, so north of (10, 10) is (10, 9). The cases pin the search order: the
    // player's own cell, north, east, the other straight neighbours, then the diagonals starting
    // north-west, with south-east used when the other eight cells are taken.
    const Case cases[] = {
        {"free under the player", {}, {}, {10, 10}},
        {"under the player taken: north", {{10, 10}}, {}, {10, 9}},
        {"then east", {{10, 10}, {10, 9}}, {}, {11, 10}},
        {"north is a wall, east water", {{10, 10}}, {{{10, 9}, TileCode::Wall}, {{11, 10}, TileCode::Water}}, {11, 10}},
        {"doors and stairs never take one: west",
         {{10, 10}},
         {{{10, 9}, TileCode::DoorOpenNS}, {{11, 10}, TileCode::DoorClosedEW}, {{10, 11}, TileCode::StairsDown}},
         {9, 10}},
        {"diagonals last, north-west first", {{10, 10}, {10, 9}, {11, 10}, {10, 11}, {9, 10}}, {}, {9, 9}},
        {"south-east is the last try",
         {{10, 10}, {10, 9}, {11, 10}, {10, 11}, {9, 10}, {9, 9}, {11, 9}, {9, 11}},
         {},
         {11, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening the map again clears tiles and floor items. Otherwise the club dropped at (11,
        // 10) by the third case would block the same cell in the fourth.
        openMap(5, 5, 20, 20);
        for (const Position p : c.taken) floorAt(p.x, p.y) = meat();
        for (const auto& [p, tile] : c.tiles) level.tiles[cellIndex(p.x, p.y)] = tile;
        player.inventory[3] = evaluatedClub();
        dropItem(player.inventory[3], 10, 10, 1);
        EXPECT_EQ(player.inventory[3].category, ItemCategory::Empty);
        // The blocking items are meat, so finding a "Club" shows that the dropped item itself
        // landed here.
        EXPECT_EQ(itemName(floorAt(c.expected.x, c.expected.y)), "Club");
    }
}

TEST_F(Inventory, CellsThatAcceptAnItem) {
    struct Case {
        int tile;
        int accepts;
    };
    for (const Case c :
         {Case{TileCode::Floor, 1}, Case{TileCode::Water, 1}, Case{TileCode::Wall, 0}, Case{TileCode::SecretWall, 0},
          Case{TileCode::StairsUp, 0}, Case{TileCode::StairsDown, 0}, Case{TileCode::DoorClosedNS, 0},
          Case{TileCode::DoorClosedEW, 0}, Case{TileCode::DoorOpenEW, 0}, Case{TileCode::DoorOpenNS, 0}}) {
        level.tiles[cellIndex(7, 7)] = c.tile;
        EXPECT_EQ(cellAcceptsItem(7, 7), c.accepts) << "tile " << c.tile;
    }
    // The last tile tried was an open door, which refuses items by itself. Floor is restored so
    // that the next refusal can come only from the item lying there.
    level.tiles[cellIndex(7, 7)] = TileCode::Floor;
    // Setting the category alone is enough to make the cell count as taken.
    floorAt(7, 7).category = ItemCategory::BlueOrb;
    EXPECT_EQ(cellAcceptsItem(7, 7), 0);
    // Coordinates such as a negative x or a y of 80 must be answered with 0 as well.
    EXPECT_EQ(cellAcceptsItem(-1, 7), 0);
    EXPECT_EQ(cellAcceptsItem(7, 80), 0);
}

TEST_F(Inventory, DropRefusalsAreNoticesOnlyWhenAsked) {
    // A notice waits for a key; with no key left the wait gives up, so whether
    // a call waited shows whether it gave a notice.
    Item empty = made(ItemCategory::Empty, 601, "Club", {});
    // The record still has a number and a name; its Empty category alone makes it nothing to drop.
    EXPECT_NO_THROW(dropItem(empty, 10, 10, 0));
    EXPECT_THROW(dropItem(empty, 10, 10, 1), KeyScriptExhausted);
    // The text is still on row 58 after the wait gave up. Index 1 is column 2, where notices
    // start.
    EXPECT_EQ(screenRow(58).substr(1, 16), "Nothing to drop.");

    // The map is a single open cell, so once meat lies on it neither the player's cell nor a
    // neighbour can take the club.
    openMap(10, 10, 10, 10);
    floorAt(10, 10) = meat();
    player.inventory[0] = evaluatedClub();
    EXPECT_NO_THROW(dropItem(player.inventory[0], 10, 10, 0));
    EXPECT_THROW(dropItem(player.inventory[0], 10, 10, 1), KeyScriptExhausted);
    EXPECT_EQ(screenRow(58).substr(1, 32), "No empty map spots to drop item.");
    EXPECT_EQ(itemName(player.inventory[0]), "Club") << "the item stays where it was";
}

TEST_F(Inventory, DroppingStraightFromASlotIgnoresCurses) {
    player.rightHand =
        made(ItemCategory::Weapon, 602, "War Club", {{word::weapon::cursed, 1}, {word::weapon::evaluated, 1}});
    // dropItem works on the record it is given and does not look at the cursed word.
    dropItem(player.rightHand, 10, 10, 1);
    EXPECT_EQ(player.rightHand.category, ItemCategory::Empty);
    EXPECT_EQ(itemName(floorAt(10, 10)), "War Club");
}

TEST_F(Inventory, EvaluationPaysTheDifficultyAndJewelsTheirWorthOnce) {
    player.evaluateMagicItem = 100;  // skill 10 beats every difficulty of level 1
    struct Case {
        const char* what;
        Item item;
        int attempts;
        int evaluatedAfter;
        // A function rather than a number, because items without a difficulty of their own are
        // paid by a random roll and only a range can be checked.
        std::function<void(int gained)> checkGain;
    };
    // The ring pays 2 + 50 = 52 at first and only its difficulty on the second attempt, 52 + 2 =
    // 54, so evaluateItem itself does not refuse an evaluated item. Food, lights and empty places
    // roll 1 to 4 per attempt on level 1, hence 3 to 12 for three attempts.
    const Case cases[] = {
        {"weapon", unevaluatedWeapon(3), 1, 1, [](int gained) { EXPECT_EQ(gained, 3); }},
        {"ring pays difficulty and worth", rubyRing(2, 50), 1, 1, [](int gained) { EXPECT_EQ(gained, 52); }},
        {"ring evaluated twice pays its worth once", rubyRing(2, 50), 2, 1, [](int gained) { EXPECT_EQ(gained, 54); }},
        {"food again and again", meat(), 3, 0, [](int gained) { EXPECT_TRUE(gained >= 3 && gained <= 12) << gained; }},
        {"light", made(ItemCategory::Light, 51, "Lantern", {}), 2, 0,
         [](int gained) { EXPECT_TRUE(gained >= 2 && gained <= 8) << gained; }},
        {"empty place", Item{}, 1, 0, [](int gained) { EXPECT_TRUE(gained >= 1 && gained <= 4) << gained; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Different non-zero starting values show that the gain is added to both counters and not
        // written over them.
        player.experience = 10;
        player.totalExperience = 100;
        Item item = c.item;
        for (int i = 0; i < c.attempts; ++i) evaluateItem(item);
        EXPECT_EQ(isEvaluated(item), c.evaluatedAfter);
        EXPECT_EQ(player.totalExperience - 100, player.experience - 10);
        c.checkGain(player.experience - 10);
        // The worth is wiped once paid, which is what keeps a second evaluation from paying it
        // again.
        if (item.category == ItemCategory::Ring) {
            EXPECT_EQ(item.props[word::jewel::expValue], 0);
        }
    }
}

TEST_F(Inventory, EvaluationSkillDropsTheRemainderOfTheTenth) {
    // A seed whose first roll of 1..6 is a 6: a skill of 59 (5 after the
    // integer division) fails there, a skill of 60 succeeds.
    std::uint32_t seed = 1;
    for (;; ++seed) {
        // The dagger's difficulty is a fixed 6, so evaluateItem draws nothing for it and the first
        // draw after seeding is the check itself. A roll of 6 fails against skill 5 and passes
        // against skill 6.
        seedRandom(seed);
        if (randomRange(1, 6) == 6) break;
    }
    struct Case {
        int evaluateMagicItem;
        int evaluated;
    };
    for (const Case c : {Case{59, 0}, Case{60, 1}}) {
        player.evaluateMagicItem = c.evaluateMagicItem;
        Item dagger = unevaluatedWeapon(6);
        // Seeding again inside the loop gives both skills the same roll of 6.
        seedRandom(seed);
        // A failure shows a notice that finds no key and throws; a success returns normally. The
        // check after the catch tells the two apart.
        try {
            evaluateItem(dagger);
        } catch (const KeyScriptExhausted&) {
            EXPECT_EQ(screenRow(58).substr(1, 18), "Evaluation failed.");
        }
        EXPECT_EQ(isEvaluated(dagger), c.evaluated) << c.evaluateMagicItem;
    }
}

TEST_F(Inventory, AnEvaluationRollsADifficultyOfZeroAfreshEachTime) {
    Item dagger = unevaluatedWeapon(0);
    // This key is for the failure notice, which would otherwise throw.
    keys.pushKey("x");
    evaluateItem(dagger);  // skill 0 never succeeds
    EXPECT_EQ(isEvaluated(dagger), 0);
    EXPECT_EQ(player.experience, 0);
    EXPECT_EQ(evaluationDifficulty(dagger), 0);  // the item keeps its own word

    // The attempt draws the difficulty, then the check: two draws.
    player.evaluateMagicItem = 1000;
    level.levelNumber = 1;
    // Makes the two expected draws by hand and notes the value that follows them. After seeding
    // again, evaluateItem must leave the generator at that same value; a difficulty rolled a
    // second time for the payment would shift it.
    seedRandom(5);
    const int expectedDifficulty = difficultyRoll(0);
    randomRange(1, expectedDifficulty);
    const int next = randomK();
    seedRandom(5);
    evaluateItem(dagger);
    // Experience was still 0 after the failed attempt, so the total equals the rolled difficulty.
    EXPECT_EQ(player.experience, expectedDifficulty);
    EXPECT_EQ(randomK(), next);
}

TEST_F(Inventory, CommandLettersInEitherCaseAndPlaceChoices) {
    player.evaluateMagicItem = 100;
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"e and E both evaluate",
         {"e", "a", "E", "b", std::string(key::Esc)},
         [] {
             EXPECT_EQ(isEvaluated(player.inventory[0]), 1);
             EXPECT_EQ(isEvaluated(player.inventory[1]), 1);
         }},
        {"a capital place letter selects nothing",
         {"e", "A", std::string(key::Esc)},
         [] {
             // Command letters are accepted in either case, but place letters must be lower case;
             // "A" does not stand for place a.
             EXPECT_EQ(isEvaluated(player.inventory[0]), 0);
             EXPECT_EQ(player.experience, 0);
         }},
        {"a slot digit evaluates the worn ring",
         {"e", "4", std::string(key::Esc)},
         [] { EXPECT_EQ(isEvaluated(player.ringRight), 1); }},
        {"8 is no slot", {"e", "8", std::string(key::Esc)}, [] { EXPECT_EQ(player.experience, 0); }},
        {"drop from the pack",
         {"D", "b", std::string(key::Esc)},
         [] {
             EXPECT_EQ(player.inventory[1].category, ItemCategory::Empty);
             EXPECT_EQ(itemName(floorAt(10, 10)), "Dagger");
         }},
        {"drop from a slot",
         {"d", "7", std::string(key::Esc)},
         [] {
             EXPECT_EQ(player.lightSlot.category, ItemCategory::Empty);
             EXPECT_EQ(itemName(floorAt(10, 10)), "Torch");
         }},
        {"remove with a full pack",
         {"m", "1"},
         [] {
             // The script has no Esc because this notice waits for a key, and runInventory catches
             // the exhaustion.
             EXPECT_EQ(screenRow(58).substr(1, 25), "No empty inventory slots.");
             EXPECT_EQ(itemName(player.rightHand), "Club");
         }},
        {"Esc leaves a cleared screen",
         {"z", std::string(key::Up), std::string(key::Esc)},
         [] {
             for (int row = 1; row <= 60; ++row) ASSERT_EQ(screenRow(row), std::string(80, ' ')) << row;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset also wipes what SetUp prepared, so map, level number and position have to be
        // set again for each case.
        resetProgramState();
        openMap(5, 5, 20, 20);
        level.levelNumber = 1;
        player.x = 10;
        player.y = 10;
        player.evaluateMagicItem = 100;
        // The case is picked by its label, so renaming the label in the table also means changing
        // it here. Places 0 and 1 are overwritten below with daggers, which keeps the pack full.
        if (std::string(c.what) == "remove with a full pack") fillPack();
        player.inventory[0] = unevaluatedWeapon(2);
        player.inventory[1] = unevaluatedWeapon(3);
        player.ringRight = rubyRing(2, 5);
        player.rightHand = evaluatedClub();
        player.lightSlot = made(ItemCategory::Light, 52, "Torch", {{word::light::turnsLeft, 9}});
        runInventory(c.keys);
        c.check();
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
}

TEST_F(Inventory, PromptReturnsTheKeyAsTyped) {
    keys.pushKey("A");
    // The prompt does not change the case of the key; this is why a capital place letter reaches
    // the command as a capital and matches nothing.
    EXPECT_EQ(promptKey("Enter inventory item to drop."), "A");
    EXPECT_EQ(screenRow(58), std::string(80, ' '));
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(Inventory, DetailsScreen) {
    struct Case {
        const char* what;
        Item item;
        std::string title;
        std::vector<std::string> lines;
    };
    // The category decides which lines appear. An unevaluated ring shows only that it is not
    // evaluated, keeping its curse hidden. The empty place has a stored name, "Club", but its
    // title must show none, leaving three spaces after "FOR".
    const Case cases[] = {
        {"evaluated weapon",
         evaluatedClub(),
         "  DETAILS FOR CLUB  ",
         {"Evaluated", "Not cursed", "Hands: 1", "Str req: 50", "Skill: Melee", "Damage: 4", "To hit mod: 1",
          "Damage mod: 0"}},
        {"shield reads its own defence words",
         made(ItemCategory::Shield, 805, "Chain shld",
              {{word::shield::evaluated, 1},
               {word::shield::cursed, 1},
               {word::shield::armorClass, -6},
               {word::shield::defenseMod, -3},
               {word::shield::defenseMagic, -5},
               {word::shield::strengthNeeded, 160}}),
         "  DETAILS FOR CHAIN SHLD  ",
         {"Evaluated", "Cursed", "Str req: 160", "AC: -6", "Def Mod: -3", "Def magic: -5", "Magic mod: 0"}},
        {"an unevaluated cursed ring hides its curse",
         made(ItemCategory::Ring, 401, "Ruby Ring", {{word::jewel::cursed, 1}}),
         "  DETAILS FOR RUBY RING  ",
         {"Not evaluated"}},
        {"plain jewel",
         made(ItemCategory::Necklace, 208, "Copper Necklace", {{word::jewel::evaluated, 1}}),
         "  DETAILS FOR COPPER NECKLACE  ",
         {"Evaluated", "Not cursed", "Not magic"}},
        {"evaluated scroll shows its title",
         made(ItemCategory::Scroll, 1022, "Scroll", {{word::scroll::evaluated, 1}, {word::scroll::modifier, 14}}),
         "  DETAILS FOR SCROLL OF TELEPORT  ",
         {"Evaluated", "Mod: 14"}},
        {"food", meat(), "  DETAILS FOR HUNK OF MEAT  ", {"Health: 25"}},
        {"coins",
         made(ItemCategory::Supply, 104, "Some coins", {{word::supply::quantity, 8}}),
         "  DETAILS FOR SOME COINS  ",
         {}},
        {"empty place", made(ItemCategory::Empty, 601, "Club", {}), "  DETAILS FOR   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.pushKeys({"x"});
        Item item = c.item;
        examineItem(item);
        EXPECT_EQ(keys.pendingKeys(), 0u);  // the key that closed the screen was taken
        // Centres the title on column 40, with halves going to the even column. The Ruby Ring
        // title has 25 characters: 40 - 12.5 = 27.5 becomes 28. The Copper Necklace title has 31:
        // 40 - 15.5 = 24.5 becomes 24.
        const int titleColumn = roundHalfEven(40.0 - static_cast<double>(c.title.size()) / 2.0);
        EXPECT_EQ(screenRow(2).substr(static_cast<std::size_t>(titleColumn - 1), c.title.size()), c.title);
        int row = 4;
        for (const std::string& line : c.lines) {
            // The added space makes sure the value ends there: "Hands: 1" must not match "Hands:
            // 10".
            EXPECT_EQ(screenRow(row).substr(3, line.size() + 1), line + " ") << "row " << row;
            row += 2;
        }
        // The loop left row two below the last line, or at 4 when no lines are expected. The
        // club's eight lines fill rows 4 to 18, so row 20 must be blank.
        EXPECT_EQ(screenRow(row).substr(3, 20), std::string(20, ' ')) << "no further line";
        EXPECT_EQ(screenRow(59).substr(31, 17), "  Press any Key  ");
    }
}

// With a skill that cannot fail, any evaluation attempt would draw and pay:
// so an unchanged record, no draw and no notice show that nothing was tried.
TEST_F(Inventory, EvaluatingAnEvaluatedItemDoesNothingAndCostsNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
    };
    // evaluateItem called directly would pay again for an evaluated item, so the command has to
    // stop before reaching it. Both pack and slot choices are covered.
    const Case cases[] = {
        {"a weapon in the pack", {"e", "a", std::string(key::Esc)}},
        {"a ring in the pack, worth still unpaid", {"E", "b", std::string(key::Esc)}},
        {"a scroll in the pack", {"e", "c", std::string(key::Esc)}},
        {"a worn ring", {"e", "4", std::string(key::Esc)}},
        {"the neck slot", {"e", "6", std::string(key::Esc)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.evaluateMagicItem = 1000;
        player.experience = 40;
        player.totalExperience = 400;
        player.inventory[0] =
            made(ItemCategory::Weapon, 604, "Dagger", {{word::weapon::evaluated, 1}, {word::weapon::difficulty, 3}});
        // The worth of 50 is left in place although the ring counts as evaluated, so a wrongly
        // repeated evaluation would show up as a large gain.
        Item ring = rubyRing(2, 50);
        ring.props[word::jewel::evaluated] = 1;
        player.inventory[1] = ring;
        player.inventory[2] =
            made(ItemCategory::Scroll, 1004, "Scroll", {{word::scroll::evaluated, 1}, {word::scroll::difficulty, 4}});
        player.ringRight = ring;
        player.neck = made(ItemCategory::Necklace, 201, "Ruby Necklace",
                           {{word::jewel::evaluated, 1}, {word::jewel::difficulty, 2}, {word::jewel::expValue, 9}});
        // Taken after all items and counters are set, so that whatever differs later was changed
        // by the command.
        const Player before = player;
        // Notes the first value after this seed, then seeds again. If the command draws nothing,
        // the next draw gives that same value.
        seedRandom(808);
        const int next = randomK();
        seedRandom(808);

        keys.pushKeys(c.keys);
        // A notice would swallow the Esc, and the command would then run out of keys and throw.
        EXPECT_NO_THROW(inventoryCommand());
        EXPECT_EQ(keys.pendingKeys(), 0u) << "a notice would have taken a key";
        EXPECT_EQ(randomK(), next) << "an evaluation was rolled";
        EXPECT_EQ(std::memcmp(&player, &before, sizeof(Player)), 0);
    }
}

namespace {

// Keys pressed one at a time like the headless back end, remembering what the
// screen showed when each key was taken.
class WatchingTypist : public HeadlessBackend {
public:
    std::string pollKey() override {
        std::string k = HeadlessBackend::pollKey();
        // Polls that return no key are not recorded, so there is one entry per key. The screen is
        // captured before the key is handed over, so it is what the user saw when pressing it.
        if (!k.empty()) screens.push_back({k, screenText()});
        return k;
    }
    std::vector<std::pair<std::string, std::string>> screens;
};

// Rows count from 1 and are separated by line breaks. The text must have at least that many rows,
// since the loop does not check that a break was found; the last row may end without one.
std::string rowOfText(const std::string& text, int row) {
    std::size_t start = 0;
    for (int r = 1; r < row; ++r) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

TEST_F(Inventory, TheScreenIsDrawnAgainAfterExaminingBeforeTheNextKey) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;  // the last one closes the details screen
    };
    const Case cases[] = {
        {"a pack place", {"x", "a", " "}},
        {"an equipment slot", {"X", "7", "q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchingTypist typist;
        // Sends key reading through the recording typist instead of the fixture's key script while
        // the command runs.
        installBackend(&typist);
        player.inventory[0] = meat();
        player.lightSlot = made(ItemCategory::Light, 52, "Torch", {{word::light::turnsLeft, 9}});
        typist.pushKeys(c.keys);
        typist.pushKey(key::Esc);
        inventoryCommand();
        // The fixture's back end must be restored before the ASSERT below, which can leave the
        // test at once; the installed pointer would then outlive the typist, which is local to
        // this loop pass.
        installBackend(&keys);

        ASSERT_EQ(typist.screens.size(), c.keys.size() + 1);
        // Three keys and the Esc give four screens. Index 2 is the one on which the closing key
        // was taken, so it must show the details.
        const std::string& details = typist.screens[c.keys.size() - 1].second;
        EXPECT_NE(details.find("Press any Key"), std::string::npos) << "the details were shown";
        // The last entry is the screen at Esc. Bar, pack and slots must all be back by then, with
        // no trace of the details left between them.
        const std::string& atNextKey = typist.screens.back().second;
        EXPECT_EQ(atNextKey.find("Press any Key"), std::string::npos);
        EXPECT_EQ(atNextKey.find("DETAILS FOR"), std::string::npos);
        EXPECT_EQ(rowOfText(atNextKey, 58).substr(1, 7), "(e)val,");
        EXPECT_EQ(rowOfText(atNextKey, 18).substr(1, 27), "a: Hunk of meat (25 health)");
        EXPECT_EQ(rowOfText(atNextKey, 16).substr(39, 17), "7 Light: Torch (9");
    }
}
