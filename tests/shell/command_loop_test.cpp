#include "shell/command_loop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "display/messages.h"
#include "shell/startup.h"
#include "test_support.h"

class CommandLoop : public GameTest {};

TEST_F(CommandLoop, QuitKeysEndWithStatusZeroAfterThePause) {
    for (const std::string& quit : {std::string("Q"), key::F12}) {
        const double before = timerSeconds();
        EXPECT_EQ(exitCodeOf([&] { commandPass(quit); }), 0);
        EXPECT_GE(timerSeconds() - before, 0.010);
    }
}

TEST_F(CommandLoop, KeysBoundToNothingDoNothing) {
    level.levelNumber = 4;
    player.x = 10;
    const Player before = player;
    for (const std::string& k : {std::string("q"), key::Esc, key::Close, std::string("Z"), std::string("")}) {
        EXPECT_EQ(exitCodeOf([&] { commandPass(k); }), -1) << "key " << k;
    }
    EXPECT_EQ(std::memcmp(&before, &player, sizeof(Player)), 0);
    EXPECT_EQ(level.levelNumber, 4);
}

TEST_F(CommandLoop, VolumeStaysWithinItsRange) {
    for (int i = 0; i < 70; ++i) dispatchCommand("+");
    EXPECT_EQ(settings.volume, 256);
    settings = Settings{};
    for (int i = 0; i < 70; ++i) dispatchCommand("-");
    EXPECT_EQ(settings.volume, 0);
    dispatchCommand("+");
    EXPECT_EQ(settings.volume, 2);
}

TEST_F(CommandLoop, SoundTogglesWithItsMessages) {
    dispatchCommand("S");
    EXPECT_EQ(settings.soundOn, 1);
    EXPECT_EQ(messageHistory()[0], "Sound on.");
    dispatchCommand("S");
    EXPECT_EQ(settings.soundOn, 0);
    EXPECT_EQ(messageHistory()[0], "Sound off.");
}

TEST_F(CommandLoop, StanceAndHealthBarsFlip) {
    player.dodging = 5;
    dispatchCommand("d");
    EXPECT_EQ(player.dodging, 0);
    dispatchCommand("d");
    EXPECT_EQ(player.dodging, 1);
    level.showHealthBars = 1;
    dispatchCommand("H");
    EXPECT_EQ(level.showHealthBars, 0);
}

TEST_F(CommandLoop, CheatKeysNeedCheatMode) {
    openMap(1, 1, 10, 10);
    player.x = 5;
    player.y = 5;
    level.levelNumber = 3;
    player.endurance = 70;
    player.strength = 60;
    player.maxHitPoints = 130;
    player.hitPoints = 20;
    for (const char* k : {"1", "2", "3", "4", "5", "6"}) dispatchCommand(k);
    EXPECT_EQ(level.levelNumber, 3);
    EXPECT_EQ(player.hitPoints, 20);
    EXPECT_EQ(player.strength, 60);
    EXPECT_EQ(levelExitsOf(3), 0);

    settings.cheatMode = 1;
    player.strengthMod = 9;  // modifiers do not count for the strength cheat
    dispatchCommand("6");
    EXPECT_EQ(player.strength, 70);
    EXPECT_EQ(player.maxHitPoints, 140);
    EXPECT_EQ(player.hitPoints, 20);
    dispatchCommand("4");
    EXPECT_EQ(player.hitPoints, 140);
    EXPECT_EQ(messageHistory()[0], "Full health.");
    dispatchCommand("1");
    EXPECT_EQ(level.levelNumber, 4);
    EXPECT_EQ(levelExitsOf(3), 1);
    dispatchCommand("2");
    EXPECT_EQ(level.levelNumber, 3);
    EXPECT_EQ(levelExitsOf(4), 1);
}

TEST_F(CommandLoop, StrengthCheatStopsAtTheLargestInt) {
    openMap(1, 1, 10, 10);
    player.x = 5;
    player.y = 5;
    level.levelNumber = 3;
    settings.cheatMode = 1;
    player.strength = std::numeric_limits<std::int32_t>::max() - 5;
    player.endurance = 100;
    dispatchCommand("6");
    EXPECT_EQ(player.strength, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(player.maxHitPoints, std::numeric_limits<std::int32_t>::max());
}

TEST_F(CommandLoop, StairsOnlyFromTheStoredStaircase) {
    level.levelNumber = 1;
    level.stairsUpX = 5;
    level.stairsUpY = 6;
    player.x = 5;
    player.y = 7;
    dispatchCommand("<");
    EXPECT_TRUE(messageHistory()[0].empty());
    player.y = 6;
    dispatchCommand("<");
    EXPECT_EQ(messageHistory()[0], "The way is magically barred.");
    EXPECT_EQ(level.levelNumber, 1);
}

TEST_F(CommandLoop, EveryRowHasItsOwnKey) {
    std::vector<std::string_view> seen;
    for (const Command& c : commandTable()) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c.key), 0) << "key bound twice";
        seen.push_back(c.key);
    }
    EXPECT_EQ(commandTable().size(), 36u);
}

TEST_F(CommandLoop, WholeRunEndsOnQuitWithStatusZero) {
    keys.pushKeys({" ", "n", key::Enter});  // title, new game, accept the rolled character
    keys.type("Hero");
    keys.pushKey(key::Enter);
    keys.pushKeys({"q", key::Esc, key::Close, "+", "Q"});
    EXPECT_EQ(runGame(7u), 0);
    EXPECT_EQ(keys.title(), "Gravemire 1.0");
    EXPECT_EQ(settings.volume, 130);
}

TEST_F(CommandLoop, RunWaitingForKeysEndsWhenTheScriptIsUsedUp) {
    keys.pushKeys({" ", "n", key::Enter});
    keys.type("Hero");
    keys.pushKeys({key::Enter, "+"});
    EXPECT_THROW(runGame(7u), KeyScriptExhausted);
}
