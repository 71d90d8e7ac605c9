/*
 * Drives character generation from the summary screen through the name prompt to the starting kit,
 * using scripted keys in place of a player. Some tests compare the record, the items or the screen
 * with fixed expectations; others replay the random draws by hand from a known seed. The replays
 * work only while the hand-written draws keep the same order and number as the game's, so a draw
 * added, dropped or moved in generation must be mirrored here. A script that runs out of keys ends
 * generation with an exception, which some tests use to stop at a given prompt.
 */
#include "character/generation.h"

#include <cstring>
#include <string>
#include <vector>

#include "character/attributes.h"
#include "roll_replay.h"
#include "test_support.h"
#include "typist.h"

namespace {

// The rolled part of the record: attributes to coins.
constexpr std::size_t kRollFrom = offsetof(Player, strength), kRollTo = offsetof(Player, x);

class Generation : public GameTest {
protected:
    // Sets the six skills that compete for the starting weapon. Bow and crossbow are left as they
    // are, so a test that cares about them sets them itself.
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
            // Showing the summary is part of the replay because its preview items draw random
            // numbers too. Without this call a second roll would start too early in the sequence
            // and differ from the one in the game.
            showRolledCharacter();
        }
        return rollBytes();
    }

    // Copies the raw bytes from strength up to, but not including, x. Two rolls can then be
    // compared whole, without naming each field, and changes outside that range don't matter.
    static std::vector<unsigned char> rollBytes() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&player);
        return {bytes + kRollFrom, bytes + kRollTo};
    }

    // Screen columns count from 1 and string positions from 0, hence the minus one: column 31
    // starts at index 30.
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
    // The rows sit on the edges of the rules. Ties go to melee over sword and to spear over mace.
    // For melee, strength 64 still gives the Longknife and 65 the War Club. Armor is still 702 at
    // strength 99 and becomes 703 at 100, and at 49 there is no gear at all.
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
        // Both ranged skills get the same value. In the bow row they stand at 200 against a sword
        // of 30, and the sword must still decide the weapon.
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
        {"Enter accepts the first roll", {std::string(key::Enter)}, 1},
        {"other keys are ignored",
         {"x", std::string(key::Esc), "q", std::string(key::Up), " ", std::string(key::Enter)},
         1},
        {"r and R roll again", {"r", "x", "R", std::string(key::Enter)}, 3},
    };
    // Kept apart from the expected records so that the loop can tell a real second roll from a
    // repeat of the first.
    const std::vector<unsigned char> firstRoll = rolledRecord(99, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        // The expected record comes from calling the roll and the summary directly. The state is
        // then reset and seeded again, so that the scripted run starts from the same point.
        const std::vector<unsigned char> expected = rolledRecord(99, c.rolls);
        resetProgramState();
        seedRandom(99);
        keys.pushKeys(c.keys);
        keys.type("Hero");
        keys.pushKey(key::Enter);
        generateCharacter();
        EXPECT_EQ(rollBytes(), expected);
        // Guards against an empty comparison: the record must equal the first roll when one roll
        // was made, and must differ from it after three.
        EXPECT_EQ(rollBytes() == firstRoll, c.rolls == 1);
        // Nothing may be left in the script, which shows that the ignored keys were taken and not
        // left waiting.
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
        // This Enter accepts the roll; the answers that follow go to the name prompt.
        keys.pushKey(key::Enter);
        for (const std::string& answer : c.answers) {
            keys.type(answer);
            keys.pushKey(key::Enter);
        }
        generateCharacter();
        EXPECT_EQ(playerName(), c.name);
        // With 25 letters typed, the five beyond the limit must still be consumed along with the
        // Enter that ends the answer.
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
}

TEST_F(Generation, TheNamePromptWaitsOnRow55) {
    // Only the roll is accepted, so the script runs out as soon as the name is asked for and the
    // screen stays as the prompt left it.
    keys.pushKey(key::Enter);
    EXPECT_THROW(generateCharacter(), KeyScriptExhausted);
    const std::string prompt = "Enter character's name (20 chars max): ";
    // The prompt starts in column 2 and is 39 characters long, so the 80-column row ends in 80 - 1
    // - 39 = 40 spaces.
    EXPECT_EQ(screenRow(55), " " + prompt + std::string(80 - 1 - prompt.size(), ' '));
    EXPECT_EQ(screenCell(55, 2).fg, color::White);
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
    // The potion's type is drawn at random and this test sets no seed, so only its range can be
    // checked.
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
    // The rolled strength isn't known here, so the expected type is asked for again after
    // generation. That works because handing out the kit leaves the strength and skills that
    // decide the gear as they were rolled.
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
    // The modifiers count in Max HP, 65 + 60 - 5 + 2 = 122, but not in the Strength row, which
    // shows the plain 65. The gear ignores them too: a strength of 60 would not reach the War
    // Club.
    player.strengthMod = -5;
    player.enduranceMod = 2;
    player.experience = 510;
    setFightingSkills(40, 10, 10, 10, 10, 10);
    showRolledCharacter();

    EXPECT_EQ(textAt(10, 31, 18), "Current Attributes");
    EXPECT_EQ(screenCell(10, 31).fg, color::Yellow);
    struct Row {
        int row;
        const char* text;
    };
    // Each text ends in a space, so a longer number can't pass: "Vision: 3 " would not match a row
    // showing 30.
    const Row rows[] = {{12, "Strength: 65 "},
                        {14, "Endurance: 60 "},
                        {16, "Dexterity: 70 "},
                        {18, "Agility: 55 "},
                        {20, "Intelligence: 99 "},
                        {22, "Vision: 3 "},
                        {24, "Recovery: 0 "},
                        {26, "Max HP: 122 "},
                        {28, "Xp: 510 "},
                        {32, "Weapon: War Club (Dam: 8) "},
                        {34, "Armor: Leather Armor (AC: 2) "}};
    for (const Row& r : rows) {
        EXPECT_EQ(textAt(r.row, 32, std::strlen(r.text)), r.text) << "row " << r.row;
        EXPECT_EQ(screenCell(r.row, 32).fg, color::White) << "row " << r.row;
    }
    // The name in white, the value after it in yellow.
    EXPECT_EQ(screenCell(32, 47).fg, color::White);
    // "Weapon: War Club" is 16 characters and starts in column 32, so it ends in column 47 and
    // yellow begins at 48. The 20 characters of "Armor: Leather Armor" end in 51 in the same way.
    EXPECT_EQ(screenCell(32, 48).fg, color::Yellow);
    EXPECT_EQ(screenCell(34, 51).fg, color::White);
    EXPECT_EQ(screenCell(34, 52).fg, color::Yellow);
}

TEST_F(Generation, TheSummaryScreenHasItsTitleAndPrompt) {
    // With no keys scripted, generation draws the summary and then throws on its first wait for a
    // key.
    EXPECT_THROW(generateCharacter(), KeyScriptExhausted);
    EXPECT_EQ(textAt(2, 31, 18), "Generate Character");
    EXPECT_EQ(textAt(55, 20, 39), "Press Enter to Accept, R to roll again.");
    EXPECT_EQ(screenCell(55, 20).fg, color::Yellow);
}

namespace {

// A typist that re-seeds the random source the moment the game takes a given
// key, and may sample the next draw when it takes another: so the draws that
// follow a key can be replayed by hand, whatever came before it.
class SeedingTypist : public Typist {
public:
    int reseedAtKey = -1;  // index of the taken key, counting from 0
    std::uint32_t seed = 0;
    // Counted like reseedAtKey. The default of -1 never matches, since the count starts at 0.
    int sampleAtKey = -1;
    int sampled = -1;

    // Acts after a key has left the script but before the game sees it. An empty poll is passed on
    // uncounted, because no key was taken. The sample comes before the seeding, so if both fall on
    // one key the sample still belongs to the old sequence. Sampling uses up a draw, so whatever
    // the game draws afterwards is shifted by one.
    std::string pollKey() override {
        std::string k = Typist::pollKey();
        if (k.empty()) return k;
        if (taken_ == sampleAtKey) sampled = randomK();
        if (taken_ == reseedAtKey) seedRandom(seed);
        ++taken_;
        return k;
    }

private:
    int taken_ = 0;
};

// A bonus that comes with percentChance(level x 4), sized by `size`.
template <typename Size>
int bonusRoll(int depth, Size size) {
    // The size is drawn only when the chance hits, so a miss costs one draw and a hit costs more.
    // Passing the size as a callable keeps that order; a value computed beforehand would draw
    // every time.
    return percentChance(4 * depth) == 1 ? size() : 0;
}

}  // namespace

// After Enter and the name: the torch's fuel, the potion's type and its
// uncursed generation, the scroll's difficulty, then the armor, then the
// weapon; nothing after them.
TEST_F(Generation, TheKitDrawsInItsOrderAfterTheName) {
    constexpr const char* kColours[] = {"Red", "Yellow", "Green", "Blue", "Magenta", "Cyan", "White", "Black"};
    // The chance is four percent per level, so these depths give 0, 24 and 100 percent: no
    // bonuses, some, and all of them.
    for (const int depth : {0, 6, 25}) {  // a new game has no depth yet
        for (const std::uint32_t seed : {17u, 1717u, 171717u}) {
            SCOPED_TRACE(::testing::Message() << "depth " << depth << ", seed " << seed);
            resetProgramState();
            level.levelNumber = depth;
            SeedingTypist typist;
            installBackend(&typist);
            typist.press(key::Enter);
            typist.answer("Hero");
            // Key 0 is the Enter that accepts the roll, 1 to 4 are the letters of "Hero", and 5 is
            // the Enter that answer adds. Seeding there makes the kit's first draw the first
            // number of the seed.
            typist.reseedAtKey = 5;  // the Enter after the name
            typist.seed = seed;
            generateCharacter();
            // Must be drawn before the seed is set again below. It is the number that follows the
            // kit's last draw, and the replay has to arrive at the same one.
            const int nextAfterKit = randomK();
            // The local typist dies at the end of this pass, so the fixture's own keys go back in
            // before an assertion can leave the test.
            installBackend(&keys);
            ASSERT_EQ(typist.unpressed(), 0u);

            seedRandom(seed);
            // From here to the last bonus, each line takes its draws in the game's order, so the
            // lines can't be rearranged. The fuel comes in steps of 5, from 500 to 2500.
            const int torchTurns = randomRange(100, 500) * 5;
            const int potionType = randomRange(301, 308);
            // The kit's difficulties are rolled for 0 even when the level is deeper; only the
            // bonuses below follow the depth.
            const int potionDifficulty = difficultyRoll(0);
            const int effect = randomRange(1, 7);
            // Effect 6 has its own fixed range of 1 to 5. The other effects are limited by the
            // difficulty drawn just before, so that one must be known first.
            const int potionModifier = effect == 6 ? randomRange(1, 5) : randomRange(1, potionDifficulty);
            const int scrollDifficulty = difficultyRoll(0);
            const int armorDifficulty = difficultyRoll(0);
            // Armor bonuses come in tens, so depth 6 gives 10 to 60, while the weapon's bonuses
            // there are 1 to 6.
            const auto armorBonus = [&] { return randomRange(1, depth) * 10; };
            const int defenseMod = bonusRoll(depth, armorBonus);
            const int defenseMagic = bonusRoll(depth, armorBonus);
            const int magicMod = bonusRoll(depth, armorBonus);
            const int weaponDifficulty = difficultyRoll(0);
            const auto weaponBonus = [&] { return randomRange(1, depth); };
            const int toHitMod = bonusRoll(depth, weaponBonus);
            const int damageMod = bonusRoll(depth, weaponBonus);
            EXPECT_EQ(nextAfterKit, randomK()) << "a different number of draws";

            EXPECT_EQ(player.inventory[1].props[word::light::turnsLeft], torchTurns);
            const Item& potion = player.inventory[2];
            EXPECT_EQ(potion.typeId, potionType);
            // Type 301 picks the first colour, Red, and 308 the last, Black.
            EXPECT_EQ(itemName(potion), std::string(kColours[potionType - 301]) + " Potion");
            EXPECT_EQ(potion.props[word::potion::difficulty], potionDifficulty);
            EXPECT_EQ(potion.props[word::potion::effect], effect);
            EXPECT_EQ(potion.props[word::potion::modifier], potionModifier);
            EXPECT_EQ(potion.props[word::potion::cursed], 0);
            EXPECT_EQ(player.inventory[3].props[word::scroll::difficulty], scrollDifficulty);
            const int* armor = player.armor.props;
            EXPECT_EQ(armor[word::armor::difficulty], armorDifficulty);
            EXPECT_EQ(armor[word::armor::defenseMod], defenseMod);
            EXPECT_EQ(armor[word::armor::defenseMagic], defenseMagic);
            EXPECT_EQ(armor[word::armor::magicMod], magicMod);
            const int* weapon = player.rightHand.props;
            EXPECT_EQ(weapon[word::weapon::difficulty], weaponDifficulty);
            EXPECT_EQ(weapon[word::weapon::toHitMod], toHitMod);
            EXPECT_EQ(weapon[word::weapon::damageMod], damageMod);
        }
    }
}

// The roll shown on the summary, replayed draw by draw; then the two preview
// items, which on a game without a depth draw a difficulty and their bonus
// chances and nothing else (weapon 1 + 2 draws, armor 1 + 3).
TEST_F(Generation, EachRollDrawsInItsOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;  // before the Enter that accepts
        int reseedAtKey;                // -1: seeded before the first roll
    };
    // The index names the key that triggers the roll under test. In the last row x is key 0 and is
    // ignored, so the seed is set when R, key 1, is taken.
    const Case cases[] = {
        {"the first roll", {}, -1},
        {"a roll after r", {"r"}, 0},
        {"a roll after R and an ignored key", {"x", "R"}, 1},
    };
    for (const Case& c : cases) {
        for (const std::uint32_t seed : {5u, 55555u}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", seed " << seed);
            resetProgramState();
            SeedingTypist typist;
            installBackend(&typist);
            for (const std::string& k : c.keys) typist.press(k);
            typist.press(key::Enter);
            typist.answer("Hero");
            typist.reseedAtKey = c.reseedAtKey;
            typist.seed = seed;
            // The number of keys before the accepting Enter is also that Enter's index, as
            // counting starts at 0. The sample is thus the first draw after the roll and its
            // previews.
            typist.sampleAtKey = static_cast<int>(c.keys.size());  // the accepting Enter
            // A roll again must not keep the first roll, so that one comes from another seed.
            seedRandom(c.reseedAtKey < 0 ? seed : seed + 1000);
            generateCharacter();
            installBackend(&keys);

            seedRandom(seed);
            const ReplayedRoll roll = replayRoll();
            // Three draws for the weapon and four for the armor. The draw after these seven must
            // equal the sample, so one draw more or less on either side shows up.
            for (int i = 0; i < 7; ++i) randomK();  // the preview items
            EXPECT_EQ(typist.sampled, randomK()) << "a different number of draws before the summary waits";

            // Runs after the kit has been handed out, so it also shows that the accepted roll was
            // not changed on the way.
            expectRolled(roll);
        }
    }
}
