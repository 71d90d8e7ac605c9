#include "character/generation.h"

#include <cstring>
#include <vector>

#include "character/attributes.h"
#include "test_support.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

// The rolled part of the record: attributes to coins.
constexpr std::size_t kRollFrom = offsetof(Player, strength), kRollTo = offsetof(Player, x);

class Generation : public GameTest {
protected:
    void setFightingSkills(int melee, int sword, int axe, int spear, int mace, int flail) {
        player.meleeCombat = melee;
        player.sword = sword;
        player.axe = axe;
        player.spear = spear;
        player.mace = mace;
        player.flail = flail;
    }

    // What the record holds after `rolls` summaries from this seed.
    static std::vector<unsigned char> rolledRecord(std::uint32_t seed, int rolls) {
        seedRandom(seed);
        for (int i = 0; i < rolls; ++i) {
            rollCharacter();
            showRolledCharacter();
        }
        return rollBytes();
    }

    static std::vector<unsigned char> rollBytes() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&player);
        return {bytes + kRollFrom, bytes + kRollTo};
    }

    std::string textAt(int row, int column, std::size_t length) {
        return screenRow(row).substr(static_cast<std::size_t>(column - 1), length);
    }
};

}  // namespace

TEST_F(Generation, StartingGearFollowsTheBestSkillAndStrength) {
    struct Case {
        const char* what;
        int melee, sword, axe, spear, mace, flail, bow, strength;
        int weapon;
        const char* weaponName;
        int armor;
        const char* armorName;
    };
    const Case cases[] = {
        {"sword tied with melee: melee", 40, 40, 10, 10, 10, 10, 10, 64, 605, "Longknife", 701, "Leather Armor"},
        {"melee at 65", 40, 10, 10, 10, 10, 10, 10, 65, 602, "War Club", 701, "Leather Armor"},
        {"melee at 50", 40, 10, 10, 10, 10, 10, 10, 50, 604, "Dagger", 701, "Leather Armor"},
        {"axe at 100", 10, 10, 40, 10, 10, 10, 10, 100, 626, "Gothic Battle Axe", 703, "Ring Armor"},
        {"bow is not a group", 20, 30, 20, 20, 20, 20, 200, 80, 608, "Rapier", 702, "Cuirboli Armor"},
        {"spear tied with mace: spear", 10, 10, 10, 50, 50, 10, 10, 50, 617, "Quarter-staff", 701, "Leather Armor"},
        {"mace just below 100", 10, 10, 10, 10, 50, 10, 10, 99, 633, "Double-ball Mace", 702, "Cuirboli Armor"},
        {"flail at 90", 10, 10, 10, 10, 10, 60, 10, 90, 638, "Morning Star", 702, "Cuirboli Armor"},
        {"sword at 100", 10, 70, 10, 10, 10, 10, 10, 100, 609, "Broadsword", 703, "Ring Armor"},
        {"below 50: nothing", 40, 10, 10, 10, 10, 10, 10, 49, 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFightingSkills(c.melee, c.sword, c.axe, c.spear, c.mace, c.flail);
        player.bow = player.crossbow = c.bow;
        player.strength = c.strength;
        const StartingGear weapon = startingWeapon(), armor = startingArmor();
        EXPECT_EQ(weapon.typeId, c.weapon);
        EXPECT_EQ(weapon.previewName, c.weaponName);
        EXPECT_EQ(armor.typeId, c.armor);
        EXPECT_EQ(armor.previewName, c.armorName);
    }
}

TEST_F(Generation, OnlyROrEnterActOnTheSummary) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        int rolls;
    };
    const Case cases[] = {
        {"Enter accepts the first roll", {key::Enter}, 1},
        {"other keys are ignored", {"x", key::Esc, "q", key::Up, " ", key::Enter}, 1},
        {"r and R roll again", {"r", "x", "R", key::Enter}, 3},
    };
    const std::vector<unsigned char> firstRoll = rolledRecord(99, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        const std::vector<unsigned char> expected = rolledRecord(99, c.rolls);
        resetProgramState();
        seedRandom(99);
        keys.pushKeys(c.keys);
        keys.type("Hero");
        keys.pushKey(key::Enter);
        generateCharacter();
        EXPECT_EQ(rollBytes(), expected);
        EXPECT_EQ(rollBytes() == firstRoll, c.rolls == 1);
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
}

TEST_F(Generation, TheNameIsAskedUntilGivenAndCutToTwenty) {
    struct Case {
        const char* what;
        std::vector<std::string> answers;
        const char* name;
    };
    const Case cases[] = {
        {"an empty name is refused", {"", "", "Hero"}, "Hero"},
        {"twenty characters fit", {"ABCDEFGHIJKLMNOPQRST"}, "ABCDEFGHIJKLMNOPQRST"},
        {"25 characters keep 20", {"ABCDEFGHIJKLMNOPQRSTUVWXY"}, "ABCDEFGHIJKLMNOPQRST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        keys.pushKey(key::Enter);
        for (const std::string& answer : c.answers) {
            keys.type(answer);
            keys.pushKey(key::Enter);
        }
        generateCharacter();
        EXPECT_EQ(playerName(), c.name);
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
}

TEST_F(Generation, TheNamePromptWaitsOnRow55) {
    keys.pushKey(key::Enter);
    EXPECT_THROW(generateCharacter(), KeyScriptExhausted);
    const std::string prompt = "Enter character's name (20 chars max): ";
    EXPECT_EQ(screenRow(55), " " + prompt + std::string(80 - 1 - prompt.size(), ' '));
    EXPECT_EQ(screenCell(55, 2).fg, kWhite);
}

TEST_F(Generation, TheKitIsHandedOutInItsSlots) {
    // Leftovers that a new game must not keep.
    player.leftHand.category = ItemCategory::Weapon;
    player.leftHand.typeId = 612;
    setItemName(player.inventory[3], "Junk");
    keys.pushKey(key::Enter);
    keys.type("Hero");
    keys.pushKey(key::Enter);
    generateCharacter();

    const Item& meat = player.inventory[0];
    EXPECT_EQ(meat.category, ItemCategory::Supply);
    EXPECT_EQ(meat.typeId, 101);
    EXPECT_EQ(meat.props[word::supply::evaluated], 1);
    EXPECT_EQ(meat.props[word::supply::healthValue], 25);
    EXPECT_EQ(itemName(meat), "Hunk of meat");

    const Item& torch = player.inventory[1];
    EXPECT_EQ(torch.category, ItemCategory::Light);
    EXPECT_EQ(torch.typeId, 52);
    EXPECT_EQ(torch.props[word::light::lightRadius], 1);
    EXPECT_EQ(itemName(torch), "Torch");

    const Item& potion = player.inventory[2];
    EXPECT_EQ(potion.category, ItemCategory::Potion);
    EXPECT_GE(potion.typeId, 301);
    EXPECT_LE(potion.typeId, 308);
    EXPECT_EQ(potion.props[word::potion::evaluated], 1);
    EXPECT_EQ(potion.props[word::potion::cursed], 0);
    EXPECT_GT(potion.props[word::potion::modifier], 0);

    const Item& scroll = player.inventory[3];
    EXPECT_EQ(scroll.category, ItemCategory::Scroll);
    EXPECT_EQ(scroll.typeId, 1022);
    EXPECT_EQ(scroll.props[word::scroll::difficulty], 1);  // no depth yet: the smallest difficulty
    EXPECT_EQ(scroll.props[word::scroll::evaluated], 1);
    EXPECT_EQ(scroll.props[word::scroll::modifier], 0);
    EXPECT_EQ(scroll.props[word::scroll::weight], 2);
    EXPECT_EQ(itemName(scroll), "");

    EXPECT_EQ(player.armor.category, ItemCategory::Armor);
    EXPECT_EQ(player.armor.typeId, startingArmor().typeId);
    EXPECT_EQ(player.armor.props[word::armor::evaluated], 1);
    EXPECT_EQ(player.armor.props[word::armor::cursed], 0);
    EXPECT_GT(player.armor.props[word::armor::armorClass], 0);

    EXPECT_EQ(player.rightHand.category, ItemCategory::Weapon);
    EXPECT_EQ(player.rightHand.typeId, startingWeapon().typeId);
    EXPECT_EQ(player.rightHand.props[word::weapon::evaluated], 1);
    EXPECT_EQ(player.rightHand.props[word::weapon::cursed], 0);
    EXPECT_GT(player.rightHand.props[word::weapon::damage], 0);

    EXPECT_EQ(player.leftHand.category, ItemCategory::Empty);
    EXPECT_EQ(player.inventory[4].category, ItemCategory::Empty);
    EXPECT_EQ(player.lightSlot.category, ItemCategory::Empty);
}

TEST_F(Generation, TheSummaryShowsTheRollAndItsGear) {
    player.strength = 65;
    player.endurance = 60;
    player.dexterity = 70;
    player.agility = 55;
    player.intelligence = 99;
    player.vision = 3;
    player.recovery = 0;
    player.strengthMod = -5;
    player.enduranceMod = 2;
    player.experience = 510;
    setFightingSkills(40, 10, 10, 10, 10, 10);
    showRolledCharacter();

    EXPECT_EQ(textAt(10, 31, 18), "Current Attributes");
    EXPECT_EQ(screenCell(10, 31).fg, kYellow);
    struct Row {
        int row;
        const char* text;
    };
    const Row rows[] = {{12, "Strength: 65 "},     {14, "Endurance: 60 "}, {16, "Dexterity: 70 "},
                        {18, "Agility: 55 "},      {20, "Intelligence: 99 "}, {22, "Vision: 3 "},
                        {24, "Recovery: 0 "},      {26, "Max HP: 122 "},   {28, "Xp: 510 "},
                        {32, "Weapon: War Club (Dam: 8) "}, {34, "Armor: Leather Armor (AC: 2) "}};
    for (const Row& r : rows) {
        EXPECT_EQ(textAt(r.row, 32, std::strlen(r.text)), r.text) << "row " << r.row;
        EXPECT_EQ(screenCell(r.row, 32).fg, kWhite) << "row " << r.row;
    }
    // The name in white, the value after it in yellow.
    EXPECT_EQ(screenCell(32, 47).fg, kWhite);
    EXPECT_EQ(screenCell(32, 48).fg, kYellow);
    EXPECT_EQ(screenCell(34, 51).fg, kWhite);
    EXPECT_EQ(screenCell(34, 52).fg, kYellow);
}

TEST_F(Generation, TheSummaryScreenHasItsTitleAndPrompt) {
    EXPECT_THROW(generateCharacter(), KeyScriptExhausted);
    EXPECT_EQ(textAt(2, 31, 18), "Generate Character");
    EXPECT_EQ(textAt(55, 20, 39), "Press Enter to Accept, R to roll again.");
    EXPECT_EQ(screenCell(55, 20).fg, kYellow);
}
