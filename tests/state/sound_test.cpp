/*
 * Plays game actions and commands against the headless back end, then reads back the effects and
 * music it recorded. The fixture gives an open map with the player at 20,20, and tests that strike
 * place an Orc first. Sound is switched with S and stepped with + and - through commandPass, as
 * typed keys would do it. The first test runs a table of actions twice, silent and sounding, and
 * compares what the two runs leave behind; the others change volume, flag or depth and look at the
 * latest music entry.
 */
#include "state/sound.h"

#include <functional>
#include <string>
#include <vector>

#include "actions/melee.h"
#include "character/game_end.h"
#include "display/messages.h"
#include "dungeon/level_change.h"
#include "items/inventory.h"
#include "shell/command_loop.h"
#include "state/monster.h"
#include "test_support.h"

namespace {

class Sound : public GameTest {
protected:
    // The base reset comes first, because the settings made here would not survive it. The first
    // test calls this again by hand before each run, so it must build the same start whatever the
    // last action left.
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 40, 40);
        level.levelNumber = 3;
        player.x = 20;
        player.y = 20;
        player.vision = 3;
        player.maxHitPoints = player.hitPoints = 50;
        setPlayerName("Hero");
    }

    // An Orc beside the player with hit points to spare, or none left.
    static void placeOrc(int hitPoints) {
        Monster& m = monsterSlot(1);
        clearMonster(m);
        m.typeId = 2041;
        m.x = 21;
        m.y = 20;
        m.maxHitPoints = 1000;
        m.hitPoints = hitPoints;
        m.heading = Direction::East;
    }

    // Drops volume and time but keeps the order of playing, so the result compares directly with
    // an Action's list.
    std::vector<Effect> effectsPlayed() const {
        std::vector<Effect> played;
        for (const HeadlessBackend::PlayedEffect& e : keys.effectsPlayed()) played.push_back(e.effect);
        return played;
    }
};

// One table row: prepare runs before the random seed is set, so its draws do not count, and act is
// the part that is measured.
struct Action {
    const char* what;
    std::function<void()> prepare;
    std::function<void()> act;
    std::vector<Effect> effects;
};

// The lambdas run inside the test, after SetUp, so they see the fresh records and not those of
// program start. In the strike rows the second argument settles the outcome: 10'000 is expected to
// hit and 0 to miss.
const Action kActions[] = {
    {"a hit", [] {}, [] { playerStrike(1, 10'000, 1, 0); }, {Effect::Hit}},
    {"a miss", [] {}, [] { playerStrike(1, 0, 1, 0); }, {Effect::Miss}},
    {"a kill", [] { monsterSlot(1).hitPoints = 0; }, [] { killIfSlain(1, 1); }, {Effect::Kill}},
    {"a shot that hits",
     [] {
         player.rightHand = made(ItemCategory::Weapon, 645, "Long Bow", {{word::weapon::evaluated, 1}});
     },
     [] { playerShot(1, player.rightHand, 10'000); },
     {Effect::Shot, Effect::Hit}},
    {"stairs down", [] {}, [] { descend(); }, {Effect::StairsDown}},
    {"a pick-up",
     [] { level.floorItems[cellIndex(20, 20)] = made(ItemCategory::Potion, 301, "Potion", {}); },
     [] { pickUp(); },
     {Effect::PickUp}},
    {"death", [] { player.hitPoints = 0; }, [] { EXPECT_EQ(exitCodeOf([] { playerDies(); }), 0); }, {Effect::Death}},
};

}  // namespace

// The same action from the same seed, with sound off and then on: on, it plays
// its effects once each at the volume of the moment, and nothing else changes.
TEST_F(Sound, EachActionPlaysItsEffectOnlyWhileSoundIsOn) {
    for (const Action& action : kActions) {
        SCOPED_TRACE(action.what);
        // Indexed by on: 0 holds the silent run, 1 the sounding one.
        std::vector<std::string> messages[2];
        int nextDraws[2];
        for (const int on : {0, 1}) {
            // Assigning in place empties the recorded effects and keys while the object keeps the
            // address that installBackend was given.
            keys = HeadlessBackend{};
            SetUp();
            placeOrc(1000);
            action.prepare();
            keys.pushKey("x");  // for the picture of an ending
            if (on == 1) commandPass("S");
            settings.volume = 90;
            // Seeded after prepare and the S command, so both runs enter act at the same point of
            // the random sequence.
            seedRandom(777);
            const long long at = keys.clockMs();
            action.act();
            // "Sound on." appears in the sounding run alone, so it is left out of the comparison.
            for (const std::string& m : messageHistory())
                if (!m.empty() && m != "Sound on.") messages[on].push_back(m);
            // One more draw shows where the generator stands: a draw made for sound would shift
            // this value away from the silent run's.
            nextDraws[on] = randomRange(1, 32767);
            if (on == 0) {
                EXPECT_TRUE(keys.effectsPlayed().empty());
                continue;
            }
            EXPECT_EQ(effectsPlayed(), action.effects);
            for (const HeadlessBackend::PlayedEffect& e : keys.effectsPlayed()) {
                EXPECT_EQ(e.volume, 90);
                EXPECT_GE(e.atMs, at);
            }
        }
        EXPECT_EQ(nextDraws[0], nextDraws[1]) << "sound drew random numbers";
        EXPECT_EQ(messages[0], messages[1]);
    }
}

TEST_F(Sound, LouderAndSofterChangeWhatPlaysNextAndTheMusicAtOnce) {
    placeOrc(1000);
    commandPass("S");
    ASSERT_FALSE(keys.musicPlayed().empty());
    EXPECT_EQ(keys.musicPlayed().back().volume, 128);
    commandPass("+");
    EXPECT_EQ(keys.musicPlayed().back().volume, 130);
    playerStrike(1, 10'000, 1, 0);
    // A press moves the volume by 2: 128 went to 130, and ten presses down give 130 - 20 = 110.
    for (int i = 0; i < 10; ++i) commandPass("-");
    EXPECT_EQ(keys.musicPlayed().back().volume, 110);
    playerStrike(1, 0, 1, 0);
    ASSERT_EQ(keys.effectsPlayed().size(), 2u);
    EXPECT_EQ(keys.effectsPlayed()[0].volume, 130);
    EXPECT_EQ(keys.effectsPlayed()[1].volume, 110);

    // From 110, 55 presses reach 0; the last five must leave it there instead of going negative.
    for (int i = 0; i < 60; ++i) commandPass("-");
    EXPECT_EQ(keys.musicPlayed().back().volume, 0);
    playerStrike(1, 10'000, 1, 0);
    EXPECT_EQ(keys.effectsPlayed().size(), 2u) << "volume 0 plays nothing";
}

// The flag's messages are as they were; off, everything falls silent at once.
TEST_F(Sound, TheFlagSilencesAtOnceAndKeepsItsMessages) {
    placeOrc(1000);
    commandPass("+");
    EXPECT_TRUE(keys.musicPlayed().empty()) << "nothing is asked of the back end before sound is on";
    commandPass("S");
    EXPECT_EQ(messageHistory()[0], "Sound on.");
    commandPass("S");
    EXPECT_EQ(messageHistory()[0], "Sound off.");
    ASSERT_FALSE(keys.musicPlayed().empty());
    // Switching off shows as a music entry at volume 0, which is why the list must not be empty
    // first.
    EXPECT_EQ(keys.musicPlayed().back().volume, 0);
    playerStrike(1, 10'000, 1, 0);
    EXPECT_TRUE(keys.effectsPlayed().empty());
}

// The music follows the level change: one piece for each band of five depths.
TEST_F(Sound, MusicFollowsTheBandOfTheDepth) {
    EXPECT_EQ(musicOfDepth(1), Music::Band1);
    EXPECT_EQ(musicOfDepth(5), Music::Band1);
    EXPECT_EQ(musicOfDepth(6), Music::Band2);
    EXPECT_EQ(musicOfDepth(21), Music::Band5);
    EXPECT_EQ(musicOfDepth(25), Music::Band5);
    EXPECT_EQ(musicOfDepth(-7), Music::Band1) << "a depth out of range from a save file";
    EXPECT_EQ(musicOfDepth(1'000'000), Music::Band5);

    commandPass("S");
    // Depth 5 is the last of the first band, so one descent to 6 must change the piece.
    level.levelNumber = 5;
    descend();
    ASSERT_FALSE(keys.musicPlayed().empty());
    EXPECT_EQ(keys.musicPlayed().back().piece, Music::Band2);
    EXPECT_EQ(keys.musicPlayed().back().volume, 128);
}
