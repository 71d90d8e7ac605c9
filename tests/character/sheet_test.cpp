/*
 * Checks the character sheet and the improvement screen by what they leave on the screen, in
 * player and in settings. The sheet test fills player and reads back the drawn text and colours.
 * The improvement tests queue whole answers on a Typist before running improveCharacter, which
 * consumes them until a lone q leaves it or the queue runs dry and KeyScriptExhausted ends the
 * call. One last test calls leadingNumber directly, the reading that turns an answer into a stat
 * number.
 */
#include "character/sheet.h"

#include <cstring>
#include <vector>

#include "character/attributes.h"
#include "character/typist.h"
#include "display/messages.h"
#include "test_support.h"

namespace {

// Columns count from 1 while substr counts from 0, so column 2 starts at index 1.
std::string textAt(int row, int column, std::size_t length) {
    return screenRow(row).substr(static_cast<std::size_t>(column - 1), length);
}

class Sheet : public GameTest {};

class Improvement : public GameTest {
protected:
    void SetUp() override {
        // Runs first so that nothing in the base setup can replace the typist or the values below.
        GameTest::SetUp();
        installBackend(&typist);
        player.strength = 70;
        player.endurance = 60;
        player.dexterity = 65;
        player.agility = 55;
        player.intelligence = 80;
        player.vision = 3;
        player.recovery = 20;
        // Agrees with strength plus endurance, 70 + 60. Current hit points stay below it, so a
        // raise that also healed would be noticed.
        player.maxHitPoints = 130;
        player.hitPoints = 100;
        // With each skill at 100, a skill that was left alone still reads exactly 100 and one that
        // grew reads more.
        for (const SkillRow& skill : kSkills) player.*skill.field = 100;
        player.experience = 5000;
    }

    // The notice an answer brings up, read while it waits for its key; "" when none.
    std::string noticeFor(std::string_view answer) {
        typist.answer(answer);
        // No q is queued, so the call runs out of keys either at the notice's wait or, without a
        // notice, at the next question. The exception leaves the screen as it stood at that
        // moment.
        EXPECT_THROW(improveCharacter(), KeyScriptExhausted);
        // The question is written on row 58 as well, so the yellow colour is what tells a notice
        // from it.
        if (screenCell(58, 2).fg != color::Yellow) return "";
        return trimSpaces(screenRow(58));
    }

    // Improves with these answers, then leaves.
    void improveWith(const std::vector<std::string>& answers) {
        for (const std::string& answer : answers) typist.answer(answer);
        typist.answer("q");
        improveCharacter();
        // Nothing left over means that no earlier answer closed the screen before the final q.
        EXPECT_EQ(typist.unpressed(), 0u);
    }

    // Comparing raw bytes covers every field without naming it, which relies on Player staying a
    // flat record that can be copied byte for byte.
    static bool playerIs(const Player& expected) { return std::memcmp(&expected, &player, sizeof(Player)) == 0; }

    Typist typist;
};

}  // namespace

TEST_F(Sheet, RowsShowValuesAndModifiers) {
    player.strength = 75;
    player.strengthMod = 0;
    player.dexterity = 60;
    player.dexterityMod = -3;
    player.recovery = 12;
    player.recoveryMod = 4;
    player.toHitMod = 10;
    player.damageMod = -3;
    player.defenseMod = 0;
    player.maxHitPoints = 140;
    player.hitPoints = -2;
    player.totalExperience = 1234;
    player.meleeCombat = 45;
    player.meleeCombatMod = 2;
    player.evaluateMagicItem = 33;
    player.evaluateMagicItemMod = -1;
    showCharacterSheet();

    struct Row {
        int row, column;
        const char* text;
    };
    // A number keeps one place in front for its sign: 140 prints after a blank, while -2 fills
    // that place and follows the colon directly. Modifiers show a plus even for zero. Use Magic
    // Item is not set above, so its row relies on the base setup leaving it at zero.
    const Row rows[] = {
        {8, 2, "Strength: 75 (+0) "},
        {12, 2, "Dexterity: 60 (-3) "},
        {20, 2, "Recovery: 12 (+4) "},
        {24, 2, "To-Hit mod: +10 "},
        {26, 2, "Damage mod:-3 "},
        {28, 2, "Defense mod: +0 "},
        {38, 2, "Max HP: 140 "},
        {40, 2, "Current HP:-2 "},
        {44, 2, "Total Exp: 1234 "},
        {8, 30, "Melee Combat: 45 (+2) "},
        {42, 30, "Evalulate Magic Item: 33 (-1) "},
        {44, 30, "Use Magic Item: 0 (+0) "},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(textAt(r.row, r.column, std::strlen(r.text)), r.text) << "row " << r.row;
        EXPECT_EQ(screenCell(r.row, r.column).fg, color::White) << "row " << r.row;
    }
    EXPECT_EQ(textAt(6, 2, 21), "Attributes (Modifier)");
    EXPECT_EQ(screenCell(6, 2).fg, color::Yellow);
    EXPECT_EQ(textAt(6, 30, 17), "Skills (Modifier)");
    EXPECT_EQ(screenCell(6, 30).fg, color::Yellow);
}

TEST_F(Improvement, TheScreenListsEveryStatWithItsNumber) {
    player.evaluateMagicItem = 33;
    player.experience = 1234;
    drawImprovementScreen();
    struct Row {
        int row, column;
        const char* text;
        std::uint32_t color;
    };
    // Attribute n stands on row 2n + 8, so 7 is on row 22; skill n stands on row 2n - 8, so 25 is
    // on row 42. The numbers run on from the attributes into the skills, 1 to 7 and then 8 to 26.
    const Row rows[] = {
        {2, 32, "Improve Chracter", color::Yellow},
        {6, 2, "Attributes", color::Yellow},
        {8, 2, "1000 xp required", color::Yellow},
        {10, 2, "1 Strength: 70 ", color::White},
        {22, 2, "7 Recovery: 20 ", color::White},
        {24, 2, "Max HP = str + end", color::White},
        {6, 25, "Skills (required xp) (attr base)", color::Yellow},
        {8, 25, "8 (30) (agl) Melee Combat: 100 ", color::White},
        {12, 25, "10 (40) (intl) Scan: 100 ", color::White},
        {14, 25, "11 (40) (dext) Sword: 100 ", color::White},
        {42, 25, "25 (30) (intl) Evalulate Magic Item: 33 ", color::White},
        {44, 25, "26 (60) (intl) Use Magic Item: 100 ", color::White},
        {52, 18, "Enter number of stat to improve. Q to quit.", color::Yellow},
        {56, 2, "Available Experience: 1234", color::White},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(textAt(r.row, r.column, std::strlen(r.text)), r.text) << "row " << r.row;
        EXPECT_EQ(screenCell(r.row, r.column).fg, r.color) << "row " << r.row;
    }
}

TEST_F(Improvement, AnAttributeCostsAThousand) {
    player.experience = 999;
    EXPECT_EQ(noticeFor("1"), "Attributes require at least 1000 xp to upgrade. Press any key.");
    EXPECT_EQ(player.strength, 70);
    EXPECT_EQ(player.experience, 999);

    player.experience = 1000;
    improveWith({"1"});
    EXPECT_EQ(player.strength, 71);
    EXPECT_EQ(player.experience, 0);
    // The maximum follows strength at once, 71 + 60, while current hit points stay where they
    // were.
    EXPECT_EQ(player.maxHitPoints, 131);
    EXPECT_EQ(player.hitPoints, 100);
}

TEST_F(Improvement, VisionAndRecoveryStopAtTheirLimitsAfterTheCost) {
    struct Case {
        const char* answer;
        int vision, recovery, experience;
        const char* notice;
        int visionAfter, recoveryAfter, experienceAfter;
    };
    // Vision stops at 43 and recovery at 99. The second case shows the order of the checks: with
    // 999 xp the cost notice comes up even though vision is already full. An empty notice means
    // that the raise went through and was paid for before the keys ran out.
    const Case cases[] = {
        {"6", 43, 20, 1000, "Vision is already at max amount.", 43, 20, 1000},
        {"6", 43, 20, 999, "Attributes require at least 1000 xp to upgrade. Press any key.", 43, 20, 999},
        {"6", 42, 20, 1000, "", 43, 20, 0},
        {"7", 3, 99, 1000, "Recovery is already at max amount.", 3, 99, 1000},
        {"7", 3, 98, 1000, "", 3, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " with vision " + std::to_string(c.vision) + ", recovery " +
                     std::to_string(c.recovery) + ", xp " + std::to_string(c.experience));
        player.vision = c.vision;
        player.recovery = c.recovery;
        player.experience = c.experience;
        EXPECT_EQ(noticeFor(c.answer), c.notice);
        EXPECT_EQ(player.vision, c.visionAfter);
        EXPECT_EQ(player.recovery, c.recoveryAfter);
        EXPECT_EQ(player.experience, c.experienceAfter);
    }
}

TEST_F(Improvement, ASkillGrowsForItsCost) {
    seedRandom(8);
    const int gain = skillGain(100);
    // Seeding again makes improveCharacter draw the same gain that skillGain just gave. This holds
    // only while nothing else draws a random number before the gain.
    seedRandom(8);
    improveWith({"11"});
    EXPECT_EQ(player.sword, 100 + gain);
    EXPECT_EQ(player.experience, 5000 - 40);
    EXPECT_EQ(player.scan, 100);
}

TEST_F(Improvement, ASkillShortOfItsCostShowsItsNotice) {
    struct Case {
        const char* answer;
        int experience;
        const char* notice;
    };
    // Each case is one xp short of its cost, the highest amount that must still be refused.
    const Case cases[] = {
        {"8", 29, "Melee requires 30 xp to upgrade. Press any key."},
        {"11", 39, "Sword requires 40 xp to upgrade. Press any key."},
        {"22", 49, "Disarm trap requires 50 xp to upgrade. Press any key."},
        {"23", 39, "Pick lock requires 40 xp to upgrade. Press any key."},
        {"25", 29, "Evaluate item requires 30 xp to upgrade. Press any key."},
        {"26", 59, "Use magic item requires 60 xp to upgrade. Press any key."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        player.experience = c.experience;
        // Taken after experience is set, so the comparison below also proves that nothing was
        // charged.
        const Player before = player;
        EXPECT_EQ(noticeFor(c.answer), c.notice);
        EXPECT_TRUE(playerIs(before));
    }
}

TEST_F(Improvement, AnswersThatNameNoStatDoNothing) {
    const Player before = player;
    // These read as a number outside 1 to 26, or as 0 when there is no number or it is too large.
    // "quit" and "Q7" are here because only a lone q leaves; if either did, keys would be left
    // over and improveWith would fail.
    improveWith({"27", "0", "abc", "", "99999999999999999999", "-5", "1e400", "-1e400", "inf", "quit", "Q7"});
    EXPECT_TRUE(playerIs(before));
    EXPECT_EQ(settings.cheatMode, 0);
}

TEST_F(Improvement, AnswersAreReadFromTheirLeadingNumber) {
    struct Case {
        const char* answer;
        PlayerValue raised;
    };
    const Case cases[] = {
        {"  7", &Player::recovery},  {"3.5", &Player::agility},  // halves go to the even neighbour
        {"2.5", &Player::endurance}, {"1.5", &Player::endurance}, {"5 please", &Player::intelligence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Read anew for each case because endurance is raised twice, from 60 to 61 and then to 62.
        const std::int32_t before = player.*c.raised;
        player.experience = 1000;
        improveWith({c.answer});
        EXPECT_EQ(player.*c.raised, before + 1);
        EXPECT_EQ(player.experience, 0);
    }
}

TEST_F(Improvement, RaisingDexterityGrowsItsSkills) {
    player.experience = 1000;
    // Pays for the attribute alone, yet sword and picklock, which rest on dexterity, grow with it.
    // Melee combat rests on agility and scan on intelligence, so both stay at 100.
    improveWith({"3"});
    EXPECT_EQ(player.dexterity, 66);
    EXPECT_GT(player.sword, 100);
    EXPECT_GT(player.picklock, 100);
    EXPECT_EQ(player.meleeCombat, 100);
    EXPECT_EQ(player.scan, 100);
}

TEST_F(Improvement, CodeWordsFlipTheirModes) {
    const Player before = player;
    improveWith({"zorbleplunk"});
    EXPECT_EQ(settings.cheatMode, 1);
    // Two flips in one visit cancel out, so the mode is still on from the visit before.
    improveWith({"zorbleplunk", "zorbleplunk"});
    EXPECT_EQ(settings.cheatMode, 1);
    improveWith({"wimblorft"});
    EXPECT_EQ(settings.eggMode, 1);
    EXPECT_EQ(settings.cheatMode, 1);
    // Case and leading blanks count: the last two answers match no code word. Had they matched,
    // each mode would have flipped twice and stayed at 1.
    improveWith({"zorbleplunk", "wimblorft", "Zorbleplunk", " wimblorft"});
    EXPECT_EQ(settings.cheatMode, 0);
    EXPECT_EQ(settings.eggMode, 0);
    // Only 1 counts as on, so 5 flips to 1 and not to 0.
    settings.cheatMode = 5;
    improveWith({"zorbleplunk"});
    EXPECT_EQ(settings.cheatMode, 1);
    EXPECT_TRUE(playerIs(before));
}

TEST_F(Improvement, TheKeyThatDismissesANoticeIsNotTypedIntoTheNextAnswer) {
    player.experience = 999;
    typist.answer("1");
    typist.press("q");  // dismisses the notice
    // Had the q been kept as text, this answer would read "q8" and raise nothing. As it is, melee
    // combat costs 30 and leaves 969 of the 999.
    improveWith({"8"});
    EXPECT_GT(player.meleeCombat, 100);
    EXPECT_EQ(player.experience, 969);
}

TEST_F(Improvement, OnlyQLeaves) {
    typist.answer("quit");
    EXPECT_THROW(improveCharacter(), KeyScriptExhausted);
    typist.answer("Q");
    improveCharacter();
    EXPECT_EQ(typist.unpressed(), 0u);
}

TEST_F(Improvement, ALongAnswerIsWipedFromEveryRowItReached) {
    // The 32-character question and 200 digits fill more than two rows of 80 columns, so the
    // typing reaches row 60. The number is too large to name a stat, so the question simply comes
    // back.
    typist.answer(std::string(200, '9'));
    EXPECT_THROW(improveCharacter(), KeyScriptExhausted);
    EXPECT_EQ(trimSpaces(screenRow(58)), "Enter number of stat to improve?");
    EXPECT_EQ(trimSpaces(screenRow(59)), "");
    EXPECT_EQ(trimSpaces(screenRow(60)), "");
}

TEST(LeadingNumber, ReadsTheNumberAnAnswerStartsWith) {
    struct Case {
        const char* answer;
        int number;
    };
    // Halves round to the even neighbour, so 3.5 gives 4 but 2.5 gives 2. An exponent without
    // digits is ignored, as in "1e". Words such as "inf" are not numbers here, and a value beyond
    // the int range, from 2147483648 up, gives 0 instead of being cut to the limit.
    const Case cases[] = {
        {"7", 7},          {"  7", 7},         {"12abc", 12}, {"+8", 8},     {"-5", -5},    {"3.5", 4},
        {"2.5", 2},        {"1.49", 1},        {".5", 0},     {"-2.5", -2},  {"1e1", 10},   {"1e", 1},
        {"2E+1", 20},      {"abc", 0},         {"", 0},       {"-", 0},      {".", 0},      {"e5", 0},
        {"inf", 0},        {"nan", 0},         {"1e400", 0},  {"-1e400", 0}, {"1e-400", 0}, {"99999999999999999999", 0},
        {"2147483648", 0}, {"zorbleplunk", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(leadingNumber(c.answer), c.number) << '"' << c.answer << '"';
}
