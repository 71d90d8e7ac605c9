/*
 * Draws the status lines on the text screen and reads the cells back: equipment on row 57, level
 * on row 58, character and flags on row 59, message text on row 46. A test changes the global
 * player, level and settings, calls drawStatusLines and compares stretches of columns with their
 * blanks, so that shifted text shows as well as wrong text. Screen positions are row first and
 * 1-based.
 */
#include "display/status_line.h"

#include "display/messages.h"
#include "test_support.h"

namespace {

class StatusLines : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(5, 5, 20, 20);
        player.x = 10;
        player.y = 10;
        level.levelNumber = 1;
        setPlayerName("Hero");
        player.hitPoints = 15;
        player.maxHitPoints = 20;
        player.experience = 350;
    }

    // Columns first..first+length-1 of a row, 1-based.
    static std::string cells(int row, int first, int length) {
        // substr counts from 0, so column 1 becomes offset 0; a length beyond the end of the row
        // gives a shorter string and fails the comparison.
        return screenRow(row).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(length));
    }

    static Item club() {
        Item item{};
        item.category = ItemCategory::Weapon;
        item.typeId = 601;
        setItemName(item, "Club");
        item.props[word::weapon::evaluated] = 1;
        return item;
    }
};

}  // namespace

TEST_F(StatusLines, LevelTextEndsInColumn78) {
    struct Case {
        int depth, firstColumn;
    };
    // "Dungeon Level: 7" has 16 characters and fills columns 63 to 78; a two-digit depth has to
    // start one column earlier.
    for (const Case c : {Case{7, 63}, Case{25, 62}}) {
        level.levelNumber = c.depth;
        drawStatusLines();
        const std::string text = "Dungeon Level: " + std::to_string(c.depth);
        EXPECT_EQ(cells(58, c.firstColumn - 1, static_cast<int>(text.size()) + 3), " " + text + "  ") << c.depth;
    }
}

TEST_F(StatusLines, CharacterRowAndFlags) {
    struct Case {
        const char* what;
        int hitPoints;
        bool allFlags;
        std::string left;  // from column 2
    };
    const Case cases[] = {
        {"plain", 15, false, "Hero  HP: 15/20 Exp: 350"},
        {"negative hit points", -3, false, "Hero  HP:-3/20 Exp: 350"},
        {"every flag", 15, true, "Hero  HP: 15/20 Exp: 350"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.hitPoints = c.hitPoints;
        level.dark = c.allFlags ? 1 : 0;
        // The player stands on (10, 10), so this is the tile that decides the (Water) flag.
        level.tiles[cellIndex(10, 10)] = c.allFlags ? TileCode::Water : TileCode::Floor;
        player.dodging = c.allFlags ? 1 : 0;
        settings.cheatMode = c.allFlags ? 1 : 0;
        settings.eggMode = c.allFlags ? 1 : 0;
        drawStatusLines();
        EXPECT_EQ(cells(59, 1, static_cast<int>(c.left.size()) + 2), " " + c.left + " ");
        if (c.allFlags) {
            // 45 columns from 36 reach the row's end at 80; the flags' last blank falls on column
            // 78.
            EXPECT_EQ(cells(59, 36, 45), std::string(" ") + " (Dark) (Water) (Dodging)  (Cheat)  (Egg) " + "  ");
        } else {
            EXPECT_EQ(cells(59, 30, 51), std::string(51, ' '));
        }
    }
}

TEST_F(StatusLines, EquipmentRowPrintsEachItemInItsColour) {
    Item shield{};
    shield.category = ItemCategory::Shield;
    shield.typeId = 801;
    setItemName(shield, "Leather shld");
    locate(57, 1);
    // The filler tells columns that were blanked from columns that were not touched.
    print(std::string(80, '#'));

    drawStatusLines();
    EXPECT_EQ(cells(57, 1, 55), std::string(55, ' '));
    EXPECT_EQ(cells(57, 56, 25), std::string(25, '#')) << "columns 56-80 are left alone";

    player.leftHand = club();
    drawStatusLines();
    EXPECT_EQ(cells(57, 1, 16), " Club (+0, +0)  ") << "no separator before the first item";
    EXPECT_EQ(screenCell(57, 2).fg, 0xFFD700u);

    player.rightHand = shield;
    player.armor = club();
    player.armor.category = ItemCategory::Armor;
    setItemName(player.armor, " Leather Armor");
    player.armor.props[word::armor::armorClass] = 2;
    player.armor.props[word::armor::defenseMod] = 0;
    drawStatusLines();
    // The right hand comes before the left, although the left was filled first.
    EXPECT_EQ(cells(57, 1, 55), " * Leather shld Club (+0, +0) Leather Armor AC: 2 (+0) ");
    EXPECT_EQ(screenCell(57, 2).fg, 0x20B2AAu);
    // Column 31 is the first letter of the armor's name.
    EXPECT_EQ(screenCell(57, 31).fg, 0x00C957u);
}

TEST_F(StatusLines, RedrawsTheMessageBox) {
    postMessage("Door is locked.");
    // Wipes the text from the screen, so finding it again proves that drawStatusLines drew it.
    clearScreen();
    drawStatusLines();
    EXPECT_EQ(cells(46, 3, 15), "Door is locked.");
    EXPECT_EQ(messageHistory()[1], "") << "nothing new is recorded";
}
