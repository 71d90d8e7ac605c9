#include "state/save_files.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "display/messages.h"
#include "shell/command_loop.h"
#include "test_support.h"
#include "tools/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

void setItem(Item& item, std::int32_t category, std::int32_t typeId, std::string_view name) {
    clearItem(item);
    item.category = category;
    item.typeId = typeId;
    setItemName(item, name);
}

// A small but complete game on level 3, with leftovers in the places no rule
// clears: empty item records, padding, the index-80 cells and emptied monster slots.
void buildGame() {
    clearLevel();
    for (int x = 1; x <= 78; ++x)
        for (int y = 1; y <= 78; ++y) level.tiles[cellIndex(x, y)] = TileCode::Floor;
    level.tiles[cellIndex(40, 40)] = TileCode::Water;
    level.tiles[cellIndex(41, 40)] = TileCode::DoorClosedEW;
    level.doors[cellIndex(41, 40)] = {1, 7};
    level.tiles[cellIndex(42, 40)] = TileCode::SecretWall;
    level.traps[cellIndex(43, 40)] = {1, 1, 0, 6, 9};
    level.hiddenRoom[cellIndex(50, 50)] = 1;
    level.levelNumber = 3;
    level.stairsUpX = 10;
    level.stairsUpY = 12;
    level.tiles[cellIndex(10, 12)] = TileCode::StairsUp;
    level.stairsDownX = 60;
    level.stairsDownY = 61;
    level.tiles[cellIndex(60, 61)] = TileCode::StairsDown;
    level.levelExits[0] = 2;
    level.levelExits[2] = 1;
    level.showHealthBars = 1;
    level.seen[cellIndex(10, 12)] = 1;
    level.explored[cellIndex(10, 12)] = 1;
    level.noise[cellIndex(10, 12)] = 8.0;
    level.noise[cellIndex(11, 12)] = 7.0;

    setPlayerName("Hero");
    player.x = 10;
    player.y = 12;
    player.strength = 55;
    player.maxHitPoints = 110;
    player.hitPoints = 97;
    setItem(player.inventory[0], ItemCategory::Supply, 101, "Hunk of meat");
    setItem(player.lightSlot, ItemCategory::Light, 52, "Torch");
    setItem(player.rightHand, ItemCategory::Weapon, 605, "Long Sword");

    Monster& orc = monsterSlot(1);
    clearMonster(orc);
    orc.typeId = 2041;
    orc.x = 30;
    orc.y = 31;
    orc.heading = Direction::South;
    orc.maxHitPoints = 40;
    orc.hitPoints = 33;
    orc.targetX = 10;
    orc.targetY = 12;
    orc.trail[cellIndex(29, 30)] = 2;
    setItem(orc.weapon, ItemCategory::Weapon, 4005, "Long Sword");
    setItem(orc.supplies, ItemCategory::Supply, 105, "Bag of coins");

    setItem(level.floorItems[cellIndex(20, 20)], ItemCategory::Shield, 803, "Kite Shield");
    level.floorItems[cellIndex(22, 22)].category = ItemCategory::RedOrb;

    // Leftovers that only a byte-for-byte image keeps.
    setItem(level.floorItems[cellIndex(25, 25)], ItemCategory::Weapon, 610, "Old Axe");
    clearItem(level.floorItems[cellIndex(25, 25)]);
    level.floorItems[cellIndex(25, 25)].padding[1] = 0xA5;
    level.floorItems[cellIndex(22, 22)].typeId = 610;
    player.inventory[5].typeId = 72;
    player.inventory[26].props[3] = -8;
    level.padding = 0x5A5A5A5A;
    player.padding[0] = 1;
    player.padding[2] = 3;
    level.tiles[cellIndex(80, 3)] = 99;
    level.tiles[cellIndex(7, 80)] = -4;
    level.seen[cellIndex(80, 80)] = 7;
    level.noise[cellIndex(80, 9)] = std::numeric_limits<double>::quiet_NaN();
    Monster& killed = monsterSlot(2);
    killed.typeId = 0;
    killed.x = 500;
    killed.y = -9;
    killed.heading = 77;
    killed.hitPoints = -3;
    killed.targetX = -1;
    killed.targetY = -1;
    monsterSlot(3).typeId = -1;
    monsterSlot(3).recovery = 12345;
}

// Another game, as if the player had played on after saving.
void playOn() {
    player.x = 11;
    player.hitPoints = 20;
    level.levelNumber = 4;
    level.tiles[cellIndex(5, 5)] = TileCode::Water;
    monsterSlot(1).x = 31;
}

// Both records byte for byte.
class GameImage {
public:
    GameImage() {
        std::memcpy(static_cast<void*>(level_.get()), &level, sizeof(Level));
        std::memcpy(static_cast<void*>(player_.get()), &player, sizeof(Player));
    }
    void restore() const {
        std::memcpy(static_cast<void*>(&level), level_.get(), sizeof(Level));
        std::memcpy(static_cast<void*>(&player), player_.get(), sizeof(Player));
    }
    bool isRunning() const {
        return std::memcmp(level_.get(), &level, sizeof(Level)) == 0 &&
               std::memcmp(player_.get(), &player, sizeof(Player)) == 0;
    }

private:
    std::unique_ptr<Level> level_ = std::make_unique<Level>();
    std::unique_ptr<Player> player_ = std::make_unique<Player>();
};

void writeRandomBytes(const char* path, std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<char> bytes(size);
    for (char& b : bytes) b = static_cast<char>(generator());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void changeSize(const char* path, int delta) {
    fs::resize_file(path, static_cast<std::uintmax_t>(static_cast<long long>(fs::file_size(path)) + delta));
}

// The entries of the folder beside the lock file, which stays once a game has used the folder.
std::vector<std::string> saveEntries(const ScratchDirectory& directory) {
    std::vector<std::string> names = directory.entries();
    std::erase(names, kSaveLock);
    return names;
}

class SaveFiles : public GameTest {
protected:
    ScratchDirectory directory;
};

}  // namespace

TEST_F(SaveFiles, SavingAndLoadingRestoresEveryByte) {
    buildGame();
    const GameImage saved;
    EXPECT_EQ(saveGame(), 1);
    EXPECT_EQ(fs::file_size(kLevelSaveFile), 1213844u);
    EXPECT_EQ(fs::file_size(kPlayerSaveFile), 2764u);
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"grvlvl.dat", "grvply.dat", "grvsave.lck"}));

    std::memset(static_cast<void*>(&level), 0x11, sizeof(Level));
    std::memset(static_cast<void*>(&player), 0x22, sizeof(Player));
    ASSERT_EQ(loadGame(), 1);
    EXPECT_TRUE(saved.isRunning());
}

TEST_F(SaveFiles, FilesAreTheRecordImages) {
    buildGame();
    saveGame();
    const std::vector<char> levelBytes = fileBytes(kLevelSaveFile);
    const std::vector<char> playerBytes = fileBytes(kPlayerSaveFile);
    ASSERT_EQ(levelBytes.size(), sizeof(Level));
    ASSERT_EQ(playerBytes.size(), sizeof(Player));
    EXPECT_EQ(std::memcmp(levelBytes.data(), &level, sizeof(Level)), 0);
    EXPECT_EQ(std::memcmp(playerBytes.data(), &player, sizeof(Player)), 0);
    // levelNumber 3 at offset 1,213,832, little-endian
    EXPECT_EQ(levelBytes[1213832], 3);
    EXPECT_EQ(levelBytes[1213833], 0);
}

namespace {

struct BadSave {
    const char* what;
    void (*spoilGame)();   // before saving
    void (*spoilFiles)();  // after saving
};

void nothing() {}

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

const BadSave kBadSaves[] = {
    {"no level file", nothing, [] { fs::remove(kLevelSaveFile); }},
    {"no player file", nothing, [] { fs::remove(kPlayerSaveFile); }},
    {"level file a byte short", nothing, [] { changeSize(kLevelSaveFile, -1); }},
    {"level file a byte long", nothing, [] { changeSize(kLevelSaveFile, +1); }},
    {"player file a byte short", nothing, [] { changeSize(kPlayerSaveFile, -1); }},
    {"player file a byte long", nothing, [] { changeSize(kPlayerSaveFile, +1); }},
    {"level file is a directory", nothing,
     [] {
         fs::remove(kLevelSaveFile);
         fs::create_directory(kLevelSaveFile);
     }},
    {"random bytes", nothing,
     [] {
         writeRandomBytes(kLevelSaveFile, sizeof(Level), 1);
         writeRandomBytes(kPlayerSaveFile, sizeof(Player), 2);
     }},
    {"levelNumber 0", [] { level.levelNumber = 0; }, nothing},
    {"levelNumber 26", [] { level.levelNumber = 26; }, nothing},
    {"a negative departure count", [] { levelExitsOf(4) = -1; }, nothing},
    {"a departure count near overflow", [] { levelExitsOf(25) = 2147483000; }, nothing},
    {"player off the map", [] { player.x = 80; }, nothing},
    {"player far off the map", [] { player.y = -100000; }, nothing},
    {"player on the outer ring", [] { player.x = 0; }, nothing},
    // The rules never put the player off the ground; on a monster is "monster on the player" below.
    {"player in rock", [] { level.tiles[cellIndex(10, 12)] = TileCode::Wall; }, nothing},
    {"player in a secret wall", [] { level.tiles[cellIndex(10, 12)] = TileCode::SecretWall; }, nothing},
    {"player in a closed door", [] { level.tiles[cellIndex(10, 12)] = TileCode::DoorClosedNS; }, nothing},
    {"player in the other closed door", [] { level.tiles[cellIndex(10, 12)] = TileCode::DoorClosedEW; }, nothing},
    {"up staircase off the map", [] { level.stairsUpY = 80; }, nothing},
    {"down staircase off the map above level 25", [] { level.stairsDownX = -1; }, nothing},
    {"unknown tile code", [] { level.tiles[cellIndex(5, 6)] = 10; }, nothing},
    {"outer ring opened", [] { level.tiles[cellIndex(79, 30)] = TileCode::Floor; }, nothing},
    {"monster off the map", [] { monsterSlot(1).x = 80; }, nothing},
    {"monster on the outer ring", [] { monsterSlot(1).y = 0; }, nothing},
    {"monster typeId 3000", [] { monsterSlot(1).typeId = 3000; }, nothing},
    {"monster heading 9", [] { monsterSlot(1).heading = 9; }, nothing},
    {"monster without hit points", [] { monsterSlot(1).maxHitPoints = 0; }, nothing},
    {"monster target off the map", [] { monsterSlot(2).targetX = 90; }, nothing},
    {"monster in rock", [] { level.tiles[cellIndex(30, 31)] = TileCode::Wall; }, nothing},
    {"monster in a secret wall", [] { level.tiles[cellIndex(30, 31)] = TileCode::SecretWall; }, nothing},
    {"monster in a closed door", [] { level.tiles[cellIndex(30, 31)] = TileCode::DoorClosedNS; }, nothing},
    {"monster on the player",
     [] {
         monsterSlot(1).x = 10;
         monsterSlot(1).y = 12;
     },
     nothing},
    {"two monsters on one cell", [] { monsterSlot(4) = monsterSlot(1); }, nothing},
    {"NaN in the noise grid", [] { level.noise[cellIndex(12, 12)] = std::numeric_limits<double>::quiet_NaN(); },
     nothing},
    {"negative noise", [] { level.noise[cellIndex(12, 12)] = -1.0; }, nothing},
    {"infinite noise", [] { level.noise[cellIndex(12, 12)] = std::numeric_limits<double>::infinity(); }, nothing},
    {"floor item of an unknown category", [] { level.floorItems[cellIndex(30, 30)].category = 12; }, nothing},
    {"pack item of an unknown category", [] { player.inventory[26].category = 907; }, nothing},
    {"worn item of an unknown category", [] { player.neck.category = -1; }, nothing},
    {"monster gear of an unknown category", [] { monsterSlot(4).shield.category = 900; }, nothing},
    {"item name without its zero byte", [] { std::memset(player.armor.name, 'A', sizeof player.armor.name); }, nothing},
    {"player name without its zero byte", [] { std::memset(player.name, 'A', sizeof player.name); }, nothing},
    {"too few cells to teleport to",
     [] {
         player.x = 3;
         player.y = 3;
         for (int x = 2; x <= 78; ++x)
             for (int y = 2; y <= 78; ++y)
                 if (x > 6 || y > 4) level.tiles[cellIndex(x, y)] = TileCode::Wall;  // 15 floor cells left
         level.tiles[cellIndex(1, 1)] = TileCode::Water;  // teleports never land on column or row 1
         monsterSlot(1).x = 5;                            // out of the rock
         monsterSlot(1).y = 3;
     },
     nothing},
};

}  // namespace

TEST_F(SaveFiles, UnsoundSavesAreRefusedAndChangeNothing) {
    for (const BadSave& bad : kBadSaves) {
        SCOPED_TRACE(bad.what);
        const ScratchDirectory fresh;
        resetRecords();
        buildGame();
        bad.spoilGame();
        saveGame();
        bad.spoilFiles();

        resetRecords();
        buildGame();
        playOn();
        const GameImage running;
        EXPECT_EQ(loadGame(), 0);
        EXPECT_TRUE(running.isRunning());
    }
}

TEST_F(SaveFiles, WhatTheGameItselfLeavesIsAccepted) {
    const std::pair<const char*, void (*)()> cases[] = {
        {"level 25 keeps a stale down staircase",
         [] {
             level.levelNumber = 25;
             level.stairsDownX = -1;
             level.stairsDownY = 900;
         }},
        {"monster with a target and a trail", [] { monsterSlot(1).trail[cellIndex(28, 29)] = 3; }},
        {"monster in an open door, on water and on a staircase",
         [] {
             level.tiles[cellIndex(30, 31)] = TileCode::DoorOpenEW;
             monsterSlot(4) = monsterSlot(1);
             monsterSlot(4).x = 40;
             monsterSlot(4).y = 40;
             monsterSlot(5) = monsterSlot(1);
             monsterSlot(5).x = 60;
             monsterSlot(5).y = 61;
         }},
        {"monster at the inner edge",
         [] {
             monsterSlot(1).x = 78;
             monsterSlot(1).y = 1;
         }},
        {"numbers a long game reaches",
         [] {
             player.experience = player.totalExperience = 10'000'000;
             player.coins = 5'000'000;
             player.strength = 100'000;
             player.hitPoints = -50;
             level.traps[cellIndex(43, 40)].difficulty = 1'000'125;
             monsterSlot(1).strength = 100'000;
         }},
        {"leftover words of empty records and emptied slots",
         [] {
             player.inventory[7].props[word::weapon::damage] = kIntMin;
             level.floorItems[cellIndex(25, 25)].typeId = kIntMax;
             level.floorItems[cellIndex(22, 22)].props[0] = kIntMax;  // the red orb has no words
             monsterSlot(2).strength = kIntMax;
             monsterSlot(2).weapon.props[word::weapon::toHitMod] = kIntMin;
         }},
        {"exactly sixteen cells to teleport to",
         [] {
             for (int x = 2; x <= 78; ++x)
                 for (int y = 2; y <= 78; ++y)
                     if (x > 5 || y > 5) level.tiles[cellIndex(x, y)] = TileCode::Wall;
             monsterSlot(1).x = 4;  // out of the rock
             monsterSlot(1).y = 4;
         }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        const ScratchDirectory fresh;
        resetRecords();
        buildGame();
        player.x = 3;  // stays on an open cell when the map is walled up
        player.y = 3;
        change();
        const GameImage saved;
        saveGame();
        playOn();
        EXPECT_EQ(loadGame(), 1);
        EXPECT_TRUE(saved.isRunning());
    }
}

namespace {

// A number field of a record, by its byte offset, set to a value.
template <typename Record>
void setNumberAt(Record& record, std::size_t offset, std::int32_t value) {
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, &value, sizeof value);
}

struct HeldCase {
    std::string what;
    std::function<void()> change;
    bool playOn = false;  // the rules then run on the loaded game too
};

// The int32 fields that the rules add to or take from, each held at the int32
// ends by the rules, as runs of byte offsets.
std::vector<HeldCase> heldNumberCases() {
    struct Run {
        const char* record;
        std::size_t first, end;
    };
    const Run kPlayerRuns[] = {
        {"player", offsetof(Player, strength), offsetof(Player, x)},
        {"player", offsetof(Player, foundCrown), offsetof(Player, inventory)},
        {"player", offsetof(Player, defenseMod), sizeof(Player)},
    };
    // A live monster's hit points may exceed its maximum but never fall to 0.
    const Run kMonsterRuns[] = {
        {"monster", offsetof(Monster, strength), offsetof(Monster, maxHitPoints)},
        {"monster", offsetof(Monster, experience), offsetof(Monster, weapon)},
        {"monster", offsetof(Monster, defenseMod), offsetof(Monster, x)},
        {"monster", offsetof(Monster, magical), sizeof(Monster)},
    };
    std::vector<HeldCase> cases;
    for (const std::int32_t end : {kIntMin, kIntMax}) {
        const std::string at = end == kIntMin ? " at the smallest int" : " at the largest int";
        for (const Run& run : kPlayerRuns)
            for (std::size_t o = run.first; o < run.end; o += 4)
                cases.push_back({"player offset " + std::to_string(o) + at, [=] { setNumberAt(player, o, end); }});
        for (const Run& run : kMonsterRuns)
            for (std::size_t o = run.first; o < run.end; o += 4)
                cases.push_back(
                    {"monster offset " + std::to_string(o) + at, [=] { setNumberAt(monsterSlot(1), o, end); }});
        cases.push_back({"every player number" + at,
                         [=] {
                             for (const Run& run : kPlayerRuns)
                                 for (std::size_t o = run.first; o < run.end; o += 4) setNumberAt(player, o, end);
                         },
                         true});
        cases.push_back({"every number of a live monster" + at,
                         [=] {
                             for (const Run& run : kMonsterRuns)
                                 for (std::size_t o = run.first; o < run.end; o += 4)
                                     setNumberAt(monsterSlot(1), o, end);
                         },
                         true});
        const auto everyWord = [=](Item& item) {
            item.typeId = end;
            for (std::int32_t& w : item.props) w = end;
        };
        cases.push_back({"every word of the gear" + at,
                         [=] {
                             everyWord(player.inventory[0]);
                             everyWord(player.rightHand);
                             everyWord(player.lightSlot);
                             everyWord(level.floorItems[cellIndex(20, 20)]);
                             everyWord(monsterSlot(1).weapon);
                         },
                         true});
        cases.push_back({"trap and lock numbers" + at,
                         [=] {
                             level.traps[cellIndex(43, 40)].damage = end;
                             level.traps[cellIndex(43, 40)].difficulty = end;
                             level.doors[cellIndex(41, 40)].lockStrength = end;
                         },
                         true});
    }
    cases.push_back({"a monster healed above its maximum", [] { monsterSlot(1).hitPoints = 64; }, true});
    cases.push_back({"a monster healed to the largest int", [] { monsterSlot(1).hitPoints = kIntMax; }, true});
    return cases;
}

// Commands on the loaded game, a monster beside the player, so that the
// sanitizers see the rules work with the numbers: fights, the sheet, the
// inventory, the maps, shots, zaps, searches.
void playOnAfterLoading(HeadlessBackend& keys) {
    monsterSlot(1).x = player.x + 1;
    monsterSlot(1).y = player.y;
    const std::string esc(key::Esc), enter(key::Enter);
    const std::pair<std::string_view, std::vector<std::string>> commands[] = {
        {key::Right, {}},
        {"c", {}},
        {"d", {}},
        {key::Right, {}},
        {"p", {" "}},
        {"i", {esc}},
        {"t", {"t", esc}},
        {"z", {esc}},
        {"s", {}},
        {"D", {}},
        {"b", {std::string(key::Right)}},
        {"x", {" "}},
        {"v", {enter, "q", enter}},
        {key::Down, {}},
        {key::Up, {}},
        {key::Right, {}},
    };
    for (const auto& [command, then] : commands) {
        keys.pushKeys(then);
        try {
            dispatchCommand(std::string(command));
        } catch (const ProgramExit&) {
            return;
        } catch (const KeyScriptExhausted&) {}
    }
}

}  // namespace

// Whatever the rules can leave in a held number is saved, loaded back and saved
// again byte for byte.
TEST_F(SaveFiles, EveryNumberTheRulesHoldLoadsAndSavesAgainUnchanged) {
    const ScratchDirectory inMemory{ScratchDirectory::inMemory()};  // some 300 synced saves
    for (const HeldCase& c : heldNumberCases()) {
        SCOPED_TRACE(c.what);
        resetRecords();
        buildGame();
        c.change();
        const GameImage saved;
        ASSERT_EQ(saveGame(), 1);
        const std::vector<char> levelFile = fileBytes(kLevelSaveFile), playerFile = fileBytes(kPlayerSaveFile);
        playOn();
        ASSERT_EQ(loadGame(), 1);
        EXPECT_TRUE(saved.isRunning());
        ASSERT_EQ(saveGame(), 1);
        EXPECT_EQ(fileBytes(kLevelSaveFile), levelFile);
        EXPECT_EQ(fileBytes(kPlayerSaveFile), playerFile);
        if (c.playOn) playOnAfterLoading(keys);
    }
}

TEST_F(SaveFiles, AFailedWriteKeepsTheOldSave) {
    buildGame();
    saveGame();
    const GameImage old;
    playOn();
    fs::create_directories(fs::path(kLevelSaveTemporary) / "in the way");
    EXPECT_EQ(saveGame(), 0);
    EXPECT_EQ(saveEntries(directory), (std::vector<std::string>{"grvlvl.dat", "grvlvl.dat.tmp", "grvply.dat"}));
    EXPECT_EQ(loadGame(), 1);
    EXPECT_TRUE(old.isRunning());
}

TEST_F(SaveFiles, ARefusedRenameLeavesNoHalfPair) {
    buildGame();
    fs::create_directories(fs::path(kLevelSaveFile) / "in the way");
    EXPECT_EQ(saveGame(), 0);
    EXPECT_EQ(saveEntries(directory), std::vector<std::string>{"grvlvl.dat"});

    // The level file moves first; when the player file then cannot, the old level comes back.
    fs::remove_all(kLevelSaveFile);
    saveGame();
    const std::vector<char> oldLevel = fileBytes(kLevelSaveFile);
    fs::remove(kPlayerSaveFile);
    fs::create_directories(fs::path(kPlayerSaveFile) / "in the way");
    playOn();
    EXPECT_EQ(saveGame(), 0);
    EXPECT_EQ(fileBytes(kLevelSaveFile), oldLevel);
    EXPECT_EQ(saveEntries(directory), (std::vector<std::string>{"grvlvl.dat", "grvply.dat"}));
}

TEST_F(SaveFiles, SaveAndLoadKeysDuringPlay) {
    buildGame();
    settings.volume = 40;
    dispatchCommand("W");
    EXPECT_EQ(messageHistory()[0], "Game saved.");
    playOn();
    dispatchCommand("R");  // loads, then redraws, which may mark cells seen
    EXPECT_EQ(level.levelNumber, 3);
    EXPECT_EQ(player.x, 10);
    EXPECT_EQ(monsterSlot(1).x, 30);
    EXPECT_EQ(level.tiles[cellIndex(5, 5)], TileCode::Floor);
    EXPECT_EQ(settings.volume, 40);  // neither the settings nor the history are part of a save
    const auto& history = messageHistory();
    EXPECT_NE(std::find(history.begin(), history.end(), "Game saved."), history.end());

    fs::remove(kPlayerSaveFile);
    playOn();
    const GameImage running;
    dispatchCommand("R");
    EXPECT_EQ(messageHistory()[0], "Could not load save game.");
    EXPECT_TRUE(running.isRunning());

    fs::create_directories(fs::path(kLevelSaveTemporary) / "in the way");
    dispatchCommand("W");
    EXPECT_EQ(messageHistory()[0], "Could not save game.");
    EXPECT_EQ(messageHistory()[1], "Remove grvlvl.dat.tmp to save again.");
    EXPECT_EQ(saveEntries(directory), (std::vector<std::string>{"grvlvl.dat", "grvlvl.dat.tmp"}));
}

namespace {

// Every system call on the save files, in order, and where the run is cut short.
struct CallLog {
    std::vector<std::string> calls;  // "rename grvlvl.dat.tmp"
    int failAt = -1;                 // this call fails
    std::string failCall;            // every call of this text fails
    int error = EIO;                 // what a failing call fails with
    bool noHardLinks = false;        // every link fails as on a file system without them
    int killAt = -1;                 // the process is killed (kill -9) instead of making this call
    std::string killCall;            // ... or instead of the first call of this text
    int actAt = -1;                  // act runs just before this call
    std::function<void()> act;
};
CallLog callLog;

CallLog failingAt(int at) {
    CallLog cut;
    cut.failAt = at;
    return cut;
}
CallLog failingEvery(std::string call, int error = EIO) {
    CallLog cut;
    cut.failCall = std::move(call);
    cut.error = error;
    return cut;
}
CallLog killedAt(int at) {
    CallLog cut;
    cut.killAt = at;
    return cut;
}

int loggingGate(std::string_view call, std::string_view path) {
    const int index = static_cast<int>(callLog.calls.size());
    callLog.calls.push_back(std::string(call) + " " + std::string(path));
    if (index == callLog.actAt && callLog.act) callLog.act();
    if (index == callLog.killAt || callLog.calls.back() == callLog.killCall) ::raise(SIGKILL);
    if (index == callLog.failAt || callLog.calls.back() == callLog.failCall) return callLog.error;
    return callLog.noHardLinks && call == "link" ? EXDEV : 0;
}

// A run of save-file calls under the gate with the given cut.
template <typename F>
int gated(CallLog cut, F&& run) {
    callLog = std::move(cut);
    setSaveCallGate(loggingGate);
    const int result = run();
    setSaveCallGate(nullptr);
    return result;
}

// Runs the call in a child process cut as given; true when the child was killed.
template <typename F>
bool killedInChild(int killAt, F&& run) {
    const pid_t child = ::fork();
    if (child == 0) {
        gated(killedAt(killAt), run);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The files of the working directory, by name, to compare moments of a save.
using DirectoryContents = std::map<std::string, std::vector<char>>;

DirectoryContents contents() {
    DirectoryContents files;
    for (const auto& entry : fs::directory_iterator("."))
        files[entry.path().filename()] = fileBytes(entry.path().c_str());
    return files;
}

// What tells one state of the directory from another: names, sizes, contents.
std::string fingerprint() {
    std::string text;
    for (const auto& [name, bytes] : contents())
        text += name + " " + std::to_string(bytes.size()) + " " +
                std::to_string(std::hash<std::string_view>{}(std::string_view(bytes.data(), bytes.size()))) + "\n";
    return text;
}

// A moment of a save, to go back to: hard links to the files of the working
// directory. Loading only renames and removes names, so the files stay as they were.
class DirectorySnapshot {
public:
    DirectorySnapshot() : path_(fs::current_path().string() + "-snapshot") {
        fs::remove_all(path_);
        fs::create_directory(path_);
        for (const auto& entry : fs::directory_iterator("."))
            fs::create_hard_link(entry.path(), path_ / entry.path().filename());
    }
    ~DirectorySnapshot() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    DirectorySnapshot(const DirectorySnapshot&) = delete;
    DirectorySnapshot& operator=(const DirectorySnapshot&) = delete;

    void putBack() const {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(path_))
            fs::create_hard_link(entry.path(), entry.path().filename());
    }

private:
    fs::path path_;
};

void removeAllFiles() {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

const std::vector<std::string> kThePair{"grvlvl.dat", "grvply.dat"};

// An old game saved on disk and a new one running, for the cuts below.
class CutShortSaves : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        buildGame();
        oldGame = std::make_unique<GameImage>();
        playOn();
        newGame = std::make_unique<GameImage>();
    }
    // The old pair on disk (or nothing), the new game running.
    void startSave(bool withOldPair) {
        removeAllFiles();
        if (withOldPair) {
            oldGame->restore();
            saveGame();
        }
        newGame->restore();
    }
    // The calls of a whole save, and the one that commits it.
    std::vector<std::string> callsOfASave(bool withOldPair) {
        startSave(withOldPair);
        gated({}, saveGame);
        const std::vector<std::string> calls = callLog.calls;
        commit = static_cast<int>(std::find(calls.begin(), calls.end(), "unlink grvsave.jnl") - calls.begin());
        EXPECT_LT(commit, static_cast<int>(calls.size()));
        bothInPlace = static_cast<int>(std::find(calls.begin(), calls.end(), "rename grvply.dat.tmp") - calls.begin());
        EXPECT_LT(bothInPlace, commit);
        return calls;
    }
    // What the next load finds: the new game, the old one, or (with no old pair) none.
    void expectLoaded(bool newPair, bool withOldPair) {
        resetRecords();
        if (!newPair && !withOldPair) {
            EXPECT_EQ(loadGame(), 0);
            EXPECT_TRUE(saveEntries(directory).empty());
            return;
        }
        EXPECT_EQ(loadGame(), 1);
        EXPECT_TRUE((newPair ? newGame : oldGame)->isRunning()) << (newPair ? "the new pair" : "the old pair");
        EXPECT_EQ(saveEntries(directory), kThePair) << "no helper file is left";
    }

    ScratchDirectory directory{ScratchDirectory::inMemory()};
    std::unique_ptr<GameImage> oldGame, newGame;
    int commit = 0;
    // A first save whose new pair is wholly in place stands: no pair is there to go back to.
    int bothInPlace = 0;
};

}  // namespace

TEST_F(CutShortSaves, AFailedCallAtAnyStepLeavesOneWholePairAndTellsWhichTruthfully) {
    for (const bool withOldPair : {true, false}) {
        const std::vector<std::string> calls = callsOfASave(withOldPair);
        int refused = 0;
        for (int at = 0; at < static_cast<int>(calls.size()); ++at) {
            SCOPED_TRACE(::testing::Message() << (withOldPair ? "over an old pair" : "first save") << ", call " << at
                                              << ": " << calls[static_cast<std::size_t>(at)]);
            startSave(withOldPair);
            const bool saved = gated(failingAt(at), saveGame) == 1;
            if (at > commit) {
                EXPECT_TRUE(saved) << "a save is done once it is committed";
            }
            refused += saved ? 0 : 1;
            expectLoaded(saved, withOldPair);
        }
        EXPECT_GT(refused, commit / 2);
    }
}

TEST_F(CutShortSaves, AKillAtAnyStepThenAKillAtAnyStepOfTheRecoveryLeavesOneWholePair) {
    for (const bool withOldPair : {true, false}) {
        const std::vector<std::string> calls = callsOfASave(withOldPair);
        std::set<std::string> recovered;
        for (int at = 0; at < static_cast<int>(calls.size()); ++at) {
            SCOPED_TRACE(::testing::Message() << (withOldPair ? "over an old pair" : "first save") << ", killed before "
                                              << at << ": " << calls[static_cast<std::size_t>(at)]);
            startSave(withOldPair);
            ASSERT_TRUE(killedInChild(at, saveGame));
            const DirectorySnapshot cut;
            const bool committed = at > commit || (!withOldPair && at > bothInPlace);
            // The load that recovers is itself killed at each step of the recovery
            // in turn, once for every different state a kill can leave.
            if (recovered.insert(fingerprint()).second) {
                gated({}, loadGame);
                // Recovery reads the pair too, to judge it; the load's own read is the last.
                const auto lastRead = std::find(callLog.calls.rbegin(), callLog.calls.rend(), "open grvlvl.dat");
                const int recoveryCalls = static_cast<int>(callLog.calls.rend() - lastRead) - 1;
                for (int recoveryAt = 0; recoveryAt < recoveryCalls; ++recoveryAt) {
                    SCOPED_TRACE(::testing::Message() << "recovery killed before its call " << recoveryAt);
                    cut.putBack();
                    ASSERT_TRUE(killedInChild(recoveryAt, loadGame));
                    expectLoaded(committed, withOldPair);
                }
            }
            cut.putBack();
            expectLoaded(committed, withOldPair);
            // The next save recovers first too, and then stands.
            cut.putBack();
            newGame->restore();
            player.coins = 777;
            const GameImage third;
            EXPECT_EQ(saveGame(), 1);
            resetRecords();
            EXPECT_EQ(loadGame(), 1);
            EXPECT_TRUE(third.isRunning());
            EXPECT_EQ(saveEntries(directory), kThePair);
        }
        EXPECT_GE(recovered.size(), 10u) << "every stage of the save leaves its own state";
    }
}

namespace {

// The contents of every file in the folder but the lock, whatever their names.
std::multiset<std::vector<char>> keptContents() {
    std::multiset<std::vector<char>> kept;
    for (const auto& [name, bytes] : contents())
        if (name != kSaveLock) kept.insert(bytes);
    return kept;
}

bool aFileOfASaveIsThere() {
    for (const char* name : {kLevelSaveTemporary, kPlayerSaveTemporary, kLevelSaveBackup, kPlayerSaveBackup})
        if (fs::exists(name)) return true;
    return false;
}

// Replaces the journal by a new file (the snapshot shares the old one's bytes).
void rewriteJournal(const std::function<void(std::vector<char>&)>& damage) {
    std::vector<char> text = fileBytes(kSaveJournal);
    damage(text);
    fs::remove(kSaveJournal);
    std::ofstream(kSaveJournal, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Damage of each kind, at each part of the journal: heading, flags, sizes,
// checksums of both lines, the check line; shorter, longer, empty, garbage.
std::vector<std::pair<std::string, std::function<void(std::vector<char>&)>>> journalDamage() {
    std::vector<std::pair<std::string, std::function<void(std::vector<char>&)>>> kinds;
    for (const std::size_t at : {3u, 41u, 47u, 150u, 300u, 441u})
        kinds.emplace_back("byte " + std::to_string(at) + " changed",
                           [at](std::vector<char>& text) { text[at] = static_cast<char>(text[at] ^ 0x21); });
    kinds.emplace_back("a byte short", [](std::vector<char>& text) { text.pop_back(); });
    kinds.emplace_back("a byte long", [](std::vector<char>& text) { text.push_back('0'); });
    kinds.emplace_back("emptied", [](std::vector<char>& text) { text.clear(); });
    kinds.emplace_back("garbage of its size", [](std::vector<char>& text) {
        std::mt19937 generator(9);
        for (char& c : text) c = static_cast<char>(generator());
    });
    return kinds;
}

// Each moment of a save cut short that leaves a journal, once per state.
template <typename F>
void forEachCutWithAJournal(bool withOldPair, int calls, const std::function<void(bool)>& startSave, F&& check) {
    std::set<std::string> seen;
    for (int at = 0; at < calls; ++at) {
        startSave(withOldPair);
        ASSERT_TRUE(killedInChild(at, saveGame));
        if (!fs::exists(kSaveJournal) || !seen.insert(fingerprint()).second) continue;
        SCOPED_TRACE(::testing::Message()
                     << (withOldPair ? "over an old pair" : "first save") << ", killed at call " << at);
        const DirectorySnapshot cut;
        check(at, cut);
    }
    EXPECT_GE(seen.size(), 3u);
}

}  // namespace

// Without a journal to trust, recovery has no proof: beside the other files of
// a save it moves and deletes nothing and loads nothing; alone, the journal is
// set aside and the pair, which no save was replacing, loads.
TEST_F(CutShortSaves, ADamagedJournalInAnyStateOfASaveMovesNothingAndNeverLoadsAMixture) {
    const auto kinds = journalDamage();
    for (const bool withOldPair : {true, false}) {
        const int calls = static_cast<int>(callsOfASave(withOldPair).size());
        forEachCutWithAJournal(
            withOldPair, calls, [&](bool old) { startSave(old); },
            [&](int, const DirectorySnapshot& cut) {
                for (const auto& [kind, damage] : kinds) {
                    SCOPED_TRACE(kind);
                    cut.putBack();
                    rewriteJournal(damage);
                    const auto before = keptContents();
                    const bool halfway = aFileOfASaveIsThere();
                    resetRecords();
                    if (loadGame() == 1) {
                        EXPECT_FALSE(halfway) << "a save cut short is never loaded unproved";
                        EXPECT_TRUE(oldGame->isRunning() || newGame->isRunning()) << "a mixed pair";
                    } else {
                        EXPECT_FALSE(saveFolderNote().empty()) << "the player is told why";
                    }
                    const auto after = keptContents();
                    EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()))
                        << "every file is still there, set aside or not";
                }
            });
    }
}

// A lock file deleted while a save runs lets a second game in; the save stops
// before its next rename, says so, and whatever it then reports is what loads.
TEST_F(CutShortSaves, ALockFileDeletedDuringASaveStopsItBeforeItsNextRename) {
    const std::vector<std::string> calls = callsOfASave(true);
    int stopped = 0;
    for (int at = 0; at < static_cast<int>(calls.size()); ++at) {
        if (calls[static_cast<std::size_t>(at)].rfind("rename ", 0) != 0) continue;
        for (const bool secondGame : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "lock deleted after " << calls[static_cast<std::size_t>(at)]
                                              << (secondGame ? ", then a second game loads" : ""));
            startSave(true);
            CallLog cut;
            cut.actAt = at + 1;
            cut.act = [secondGame] {
                fs::remove(kSaveLock);
                if (!secondGame) return;
                const pid_t child = ::fork();
                if (child == 0) {
                    setSaveCallGate(nullptr);
                    ::_exit(loadGame() == 1 ? 0 : 1);
                }
                int status = 0;
                ::waitpid(child, &status, 0);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second game loads";
            };
            const bool saved = gated(cut, saveGame) == 1;
            if (!saved) {
                EXPECT_EQ(saveFolderNote(), "Lost the lock grvsave.lck; nothing more was moved.");
                ++stopped;
            }
            expectLoaded(saved, true);
        }
    }
    EXPECT_GE(stopped, 4);
}

// A failed read or look during recovery is no evidence: the recovery stops,
// the load says why, and the next load still finds the pair the save left.
TEST_F(CutShortSaves, AReadOrStatErrorDuringRecoveryDecidesNothing) {
    const std::vector<std::string> saveCalls = callsOfASave(true);
    const int errors[] = {EIO, ENOSPC, EACCES};
    int injected = 0;
    const auto isLook = [](const std::string& call) {
        for (const char* kind : {"lstat ", "stat ", "fstat ", "open "})
            if (call.rfind(kind, 0) == 0) return true;
        return false;
    };
    forEachCutWithAJournal(
        true, static_cast<int>(saveCalls.size()), [&](bool old) { startSave(old); },
        [&](int at, const DirectorySnapshot& cut) {
            const bool committed = at > commit;
            gated({}, loadGame);
            const std::vector<std::string> calls = callLog.calls;
            const auto lastRead = std::find(calls.rbegin(), calls.rend(), "open grvlvl.dat");
            const int recoveryCalls = static_cast<int>(calls.rend() - lastRead) - 1;
            for (int i = 0; i < recoveryCalls; ++i) {
                const std::string& call = calls[static_cast<std::size_t>(i)];
                // Every look, and the first read of each opened file.
                const bool firstRead = call.rfind("read ", 0) == 0 && i > 0 &&
                                       calls[static_cast<std::size_t>(i - 1)].rfind("read ", 0) != 0;
                if (!isLook(call) && !firstRead) continue;
                CallLog failing = failingAt(i);
                failing.error = errors[injected++ % 3];
                SCOPED_TRACE(::testing::Message()
                             << "recovery call " << i << ": " << call << " fails with errno " << failing.error);
                cut.putBack();
                resetRecords();
                if (gated(failing, loadGame) == 1) {
                    EXPECT_TRUE((committed ? newGame : oldGame)->isRunning());
                } else {
                    EXPECT_FALSE(saveFolderNote().empty()) << "the player is told why";
                }
                expectLoaded(committed, true);
            }
        });
    EXPECT_GE(injected, 50);
}

TEST_F(CutShortSaves, ARefusedBackupKeepsTheOldPairByteForByte) {
    for (const char* refused : {"link grvlvl.dat", "link grvply.dat"}) {
        SCOPED_TRACE(refused);
        startSave(true);
        const DirectoryContents before = contents();
        EXPECT_EQ(gated(failingEvery(refused), saveGame), 0);
        EXPECT_EQ(contents(), before);
        for (const std::string& call : callLog.calls) EXPECT_NE(call.rfind("rename", 0), 0u) << "renamed: " << call;
        expectLoaded(false, true);
    }
}

// Some network shares and FUSE mounts cannot sync a directory at all: a save
// there goes on without it, while a directory sync that fails in any other way
// still refuses the save.
TEST_F(CutShortSaves, ADirectoryThatCannotBeSyncedStillSaves) {
    struct Case {
        int error;
        bool saves;
    };
    for (const bool withOldPair : {true, false}) {
        for (const Case c : {Case{EINVAL, true}, Case{EOPNOTSUPP, true}, Case{ENOSYS, true}, Case{EIO, false}}) {
            SCOPED_TRACE(::testing::Message()
                         << (withOldPair ? "over an old pair" : "first save") << ", errno " << c.error);
            startSave(withOldPair);
            EXPECT_EQ(gated(failingEvery("fsync .", c.error), saveGame), c.saves ? 1 : 0);
            EXPECT_NE(std::find(callLog.calls.begin(), callLog.calls.end(), "fsync ."), callLog.calls.end());
            expectLoaded(c.saves, withOldPair);
        }
    }
}

// A folder that may be written but not listed (mode 333) cannot be opened to sync.
TEST_F(CutShortSaves, AFolderThatCannotBeOpenedForReadingStillSaves) {
    for (const bool withOldPair : {true, false}) {
        SCOPED_TRACE(withOldPair ? "over an old pair" : "first save");
        startSave(withOldPair);
        EXPECT_EQ(gated(failingEvery("open .", EACCES), saveGame), 1);
        EXPECT_NE(std::find(callLog.calls.begin(), callLog.calls.end(), "open ."), callLog.calls.end());
        expectLoaded(true, withOldPair);
    }
}

// Where the file system has no hard links, the backups are copies, and a save
// cut short at any step still leaves one whole pair.
TEST_F(CutShortSaves, WithoutHardLinksTheBackupsAreCopies) {
    const auto withoutLinks = [](CallLog cut) {
        cut.noHardLinks = true;
        return cut;
    };
    startSave(true);
    EXPECT_EQ(gated(withoutLinks({}), saveGame), 1);
    const std::vector<std::string> calls = callLog.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "write grvlvl.dat.old"), calls.end()) << "the level was copied";
    expectLoaded(true, true);
    const int commit = static_cast<int>(std::find(calls.begin(), calls.end(), "unlink grvsave.jnl") - calls.begin());
    for (int at = 0; at < static_cast<int>(calls.size()); ++at) {
        SCOPED_TRACE(::testing::Message() << "call " << at << ": " << calls[static_cast<std::size_t>(at)]);
        startSave(true);
        expectLoaded(gated(withoutLinks(failingAt(at)), saveGame) == 1, true);
        // Killed there instead, with a backup perhaps half copied.
        startSave(true);
        const pid_t child = ::fork();
        if (child == 0) {
            CallLog cut = withoutLinks({});
            cut.killAt = at;
            gated(cut, saveGame);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        expectLoaded(at > commit, true);
    }
}

namespace {

// What the commit hook saw each time it ran: the entries of the save folder.
std::vector<std::vector<std::string>> hookSaw;
bool hookSucceeds = true;
const ScratchDirectory* hookFolder = nullptr;

bool recordingHook() {
    hookSaw.push_back(hookFolder->entries());
    return hookSucceeds;
}

struct CommitHookInstalled {
    explicit CommitHookInstalled(const ScratchDirectory& folder) {
        hookSaw.clear();
        hookSucceeds = true;
        hookFolder = &folder;
        setSaveCommitHook(recordingHook);
    }
    ~CommitHookInstalled() { setSaveCommitHook(nullptr); }
};

}  // namespace

// Where files last only once sent to storage (a browser's), "Game saved." means
// they were sent: the hook runs once the new pair stands alone, and only then.
TEST_F(SaveFiles, TheCommitHookRunsAfterTheCommitAndDecidesWhatIsReported) {
    const CommitHookInstalled installed(directory);
    buildGame();
    dispatchCommand("W");
    EXPECT_EQ(messageHistory()[0], "Game saved.");
    EXPECT_EQ(hookSaw, (std::vector<std::vector<std::string>>{{"grvlvl.dat", "grvply.dat", "grvsave.lck"}}));

    hookSucceeds = false;
    playOn();
    dispatchCommand("W");
    EXPECT_EQ(messageHistory()[0], "Could not save game.");
    EXPECT_EQ(hookSaw.size(), 2u);

    // A save that fails on its own never reaches the hook.
    fs::create_directories(fs::path(kLevelSaveTemporary) / "in the way");
    dispatchCommand("W");
    EXPECT_EQ(messageHistory()[0], "Could not save game.");
    EXPECT_EQ(hookSaw.size(), 2u);
}

namespace {

constexpr char kTheCommit[] = "unlink grvsave.jnl";
// The new level in place, the old player file still there: the one moment a save
// leaves a pair that would load as a mixture.
constexpr char kBetweenTheRenames[] = "rename grvply.dat.tmp";

// What a player's folder may hold besides a good pair: files copied in, a save
// of another game cut short, links and folders at the helper names.
class PlantedLeftovers : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::ofstream(outside.path() / "precious.dat") << "not a save file";
        buildGame();
        oldGame = std::make_unique<GameImage>();
        playOn();
        newGame = std::make_unique<GameImage>();
    }
    // The old pair saved, then a save of the new game killed at its commit: the
    // new pair in place, the old one as backups, the journal naming both.
    void saveCutAtTheCommit() { saveCutAtTheCommit(*oldGame, *newGame); }
    void saveCutAtTheCommit(const GameImage& from, const GameImage& to, const char* killCall = kTheCommit) {
        from.restore();
        ASSERT_EQ(saveGame(), 1);
        to.restore();
        const pid_t child = ::fork();
        if (child == 0) {
            CallLog cut;
            cut.killCall = killCall;
            gated(cut, saveGame);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(fs::exists(kSaveJournal));
    }
    // The journal of a save of two other games cut short in another folder.
    std::vector<char> journalOfAnotherGame() {
        const ScratchDirectory elsewhere;
        buildGame();
        player.coins = 1111;
        const GameImage other;
        player.coins = 2222;
        const GameImage otherNew;
        saveCutAtTheCommit(other, otherNew);
        return fileBytes(kSaveJournal);
    }
    // Loads one of the two whole games, never a mixture; false when none loads.
    ::testing::AssertionResult loadsAGoodPair() {
        resetRecords();
        if (loadGame() != 1) return ::testing::AssertionFailure() << "no pair loads: " << saveFolderNote();
        if (!oldGame->isRunning() && !newGame->isRunning()) return ::testing::AssertionFailure() << "a mixed pair";
        return ::testing::AssertionSuccess();
    }
    std::string outsideListing() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(outside.path()))
            text += entry.path().filename().string() + " " + std::to_string(fileBytes(entry.path().c_str()).size());
        return text + std::string(fileBytes((outside.path() / "precious.dat").c_str()).data(), 15);
    }

    ScratchDirectory outside{ScratchDirectory::inMemory(), "gravemire-outside"};
    ScratchDirectory folder{ScratchDirectory::inMemory()};
    std::unique_ptr<GameImage> oldGame, newGame;
    std::vector<char> foreignJournal;
};

void writeText(const char* path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

// A journal or backups that recovery cannot prove change nothing: they are set
// aside under a name that says why, and a pair that loads still loads.
TEST_F(PlantedLeftovers, ContentsThatCannotBeProvedChangeNothing) {
    constexpr char kBadJournal[] = "Bad journal, save cut short: nothing moved.";
    const auto flipByte = [] {
        std::vector<char> text = fileBytes(kSaveJournal);
        text[40] ^= 1;
        std::ofstream(kSaveJournal, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    };
    struct Plant {
        const char* what;
        const char* cutAt;  // the call a save of the new game was killed at, or nullptr for a good pair alone
        std::function<void()> plant;
        const char* setAside;               // the journal's name afterwards, or nullptr
        const char* refusedWith = nullptr;  // when nothing may move: the note of every load and save
    };
    const Plant plants[] = {
        {"journal 00", nullptr, [] { writeText(kSaveJournal, "00"); }, "grvsave.jnl.unreadable"},
        {"journal 01", nullptr, [] { writeText(kSaveJournal, "01"); }, "grvsave.jnl.unreadable"},
        {"journal 10", nullptr, [] { writeText(kSaveJournal, "10"); }, "grvsave.jnl.unreadable"},
        {"journal 0x", nullptr, [] { writeText(kSaveJournal, "0x"); }, "grvsave.jnl.unreadable"},
        {"empty journal", nullptr, [] { writeText(kSaveJournal, ""); }, "grvsave.jnl.unreadable"},
        // Backups beside a journal that proves nothing may be what the pair needs.
        {"journal 11 over garbage backups", nullptr,
         [] {
             writeText(kSaveJournal, "11");
             writeRandomBytes(kLevelSaveBackup, sizeof(Level), 3);
             writeRandomBytes(kPlayerSaveBackup, sizeof(Player), 4);
         },
         nullptr, kBadJournal},
        {"journal 11 and a backup of another game", nullptr,
         [] {
             writeText(kSaveJournal, "11");
             fs::copy_file(kPlayerSaveFile, kLevelSaveBackup);
         },
         nullptr, kBadJournal},
        {"a real journal with one byte changed", kTheCommit, flipByte, nullptr, kBadJournal},
        {"a real journal a byte long", kTheCommit, [] { std::ofstream(kSaveJournal, std::ios::app) << '\n'; }, nullptr,
         kBadJournal},
        {"a real journal with one byte changed, between the renames", kBetweenTheRenames, flipByte, nullptr,
         kBadJournal},
        {"a real journal emptied, between the renames", kBetweenTheRenames, [] { writeText(kSaveJournal, ""); },
         nullptr, kBadJournal},
        {"another game's journal, between the renames", kBetweenTheRenames,
         [&] { writeText(kSaveJournal, std::string_view(foreignJournal.data(), foreignJournal.size())); }, nullptr,
         "Unmatched journal, save cut short: nothing moved."},
        {"a real journal with its backups missing", kTheCommit,
         [] {
             fs::remove(kLevelSaveBackup);
             fs::remove(kPlayerSaveBackup);
         },
         nullptr},
        {"a real journal with garbage backups", kTheCommit,
         [] {
             writeRandomBytes(kLevelSaveBackup, sizeof(Level), 5);
             writeRandomBytes(kPlayerSaveBackup, sizeof(Player), 6);
         },
         "grvlvl.dat.old.unmatched"},
        {"a real journal with the old pair in place and a garbage backup", kTheCommit,
         [] {
             fs::copy_file(kLevelSaveBackup, kLevelSaveFile, fs::copy_options::overwrite_existing);
             fs::copy_file(kPlayerSaveBackup, kPlayerSaveFile, fs::copy_options::overwrite_existing);
             writeRandomBytes(kLevelSaveBackup, sizeof(Level), 7);
         },
         "grvlvl.dat.old.unmatched"},
        {"a real journal of another game", nullptr,
         [&] { writeText(kSaveJournal, std::string_view(foreignJournal.data(), foreignJournal.size())); },
         "grvsave.jnl.unmatched"},
        {"garbage under every helper name, no journal", nullptr,
         [] {
             for (const char* name : {kLevelSaveTemporary, kPlayerSaveTemporary, kLevelSaveBackup, kPlayerSaveBackup,
                                      kSaveJournalTemporary})
                 writeText(name, "garbage");
         },
         nullptr},
    };
    const std::string before = outsideListing();
    for (const Plant& p : plants) {
        for (const bool thenSave : {false, true}) {
            if (foreignJournal.empty()) foreignJournal = journalOfAnotherGame();
            SCOPED_TRACE(::testing::Message() << p.what << (thenSave ? ", then a save" : ", then a load"));
            removeAllFiles();
            if (p.cutAt != nullptr) {
                saveCutAtTheCommit(*oldGame, *newGame, p.cutAt);
            } else {
                oldGame->restore();
                ASSERT_EQ(saveGame(), 1);
            }
            p.plant();
            if (p.refusedWith != nullptr) {
                const DirectoryContents planted = contents();
                newGame->restore();
                const GameImage running;
                EXPECT_EQ(thenSave ? saveGame() : loadGame(), 0);
                EXPECT_EQ(saveFolderNote(), p.refusedWith);
                EXPECT_TRUE(running.isRunning());
                EXPECT_EQ(contents(), planted) << "nothing moved, nothing deleted";
                continue;
            }
            if (thenSave) {
                newGame->restore();
                player.coins = 99;
                const GameImage third;
                EXPECT_EQ(saveGame(), 1) << saveFolderNote();
                resetRecords();
                EXPECT_EQ(loadGame(), 1);
                EXPECT_TRUE(third.isRunning());
            } else {
                EXPECT_TRUE(loadsAGoodPair());
                if (p.setAside != nullptr) {
                    EXPECT_FALSE(saveFolderNote().empty()) << "set aside and told";
                }
            }
            if (p.setAside != nullptr) {
                EXPECT_TRUE(fs::is_regular_file(p.setAside)) << "kept";
            }
            EXPECT_FALSE(fs::exists(kSaveJournal));
        }
    }
    EXPECT_EQ(outsideListing(), before);
}

// A folder, a pipe or a link at a helper name is never followed, read or moved
// over the pair: the save names it, and the good pair still loads.
TEST_F(PlantedLeftovers, WhatIsNotAFileAtAHelperNameBlocksOnlySaving) {
    const fs::path precious = outside.path() / "precious.dat";
    const std::pair<const char*, std::function<void(const char*)>> kinds[] = {
        {"a folder", [](const char* name) { fs::create_directory(name); }},
        {"a folder with a file in it",
         [](const char* name) {
             fs::create_directory(name);
             writeText((fs::path(name) / "inside").c_str(), "x");
         }},
        {"a pipe", [](const char* name) { ASSERT_EQ(::mkfifo(name, 0600), 0); }},
        {"a link out of the folder", [&](const char* name) { fs::create_symlink(precious, name); }},
        {"a link to the level file", [](const char* name) { fs::create_symlink(kLevelSaveFile, name); }},
        {"a link to a folder outside", [&](const char* name) { fs::create_symlink(outside.path(), name); }},
        {"a dangling link", [](const char* name) { fs::create_symlink("nowhere", name); }},
        {"a link to itself", [](const char* name) { fs::create_symlink(name, name); }},
        {"a link to /dev/zero", [](const char* name) { fs::create_symlink("/dev/zero", name); }},
    };
    const std::string before = outsideListing();
    for (const char* name : {kLevelSaveTemporary, kPlayerSaveTemporary, kLevelSaveBackup, kPlayerSaveBackup,
                             kSaveJournal, kSaveJournalTemporary, kSaveLock}) {
        for (const auto& [kind, plant] : kinds) {
            SCOPED_TRACE(::testing::Message() << kind << " at " << name);
            removeAllFiles();
            oldGame->restore();
            ASSERT_EQ(saveGame(), 1);
            if (std::string_view(name) == kSaveLock) fs::remove(kSaveLock);
            plant(name);
            EXPECT_TRUE(loadsAGoodPair());
            newGame->restore();
            EXPECT_EQ(saveGame(), 0);
            EXPECT_EQ(saveFolderNote(), "Remove " + std::string(name) + " to save again.");
            EXPECT_TRUE(loadsAGoodPair());
            EXPECT_TRUE(oldGame->isRunning());
            fs::remove_all(name);
            newGame->restore();
            EXPECT_EQ(saveGame(), 1) << "once it is removed, the game saves again";
        }
    }
    EXPECT_EQ(outsideListing(), before);
}

// At a name of the pair, a link must lead to a file, for the save to back it up:
// anything else there is named, as at the helper names.
TEST_F(PlantedLeftovers, WhatIsNotAFileAtAPairNameIsNamed) {
    const std::pair<const char*, std::function<void(const char*)>> kinds[] = {
        {"a dangling link", [](const char* name) { fs::create_symlink("nowhere", name); }},
        {"a link to /dev/zero", [](const char* name) { fs::create_symlink("/dev/zero", name); }},
        {"a link to itself", [](const char* name) { fs::create_symlink(name, name); }},
        {"a link to a folder outside", [&](const char* name) { fs::create_symlink(outside.path(), name); }},
        {"a folder", [](const char* name) { fs::create_directory(name); }},
        {"a pipe", [](const char* name) { ASSERT_EQ(::mkfifo(name, 0600), 0); }},
    };
    const std::string before = outsideListing();
    for (const char* name : {kLevelSaveFile, kPlayerSaveFile}) {
        for (const auto& [kind, plant] : kinds) {
            SCOPED_TRACE(::testing::Message() << kind << " at " << name);
            removeAllFiles();
            oldGame->restore();
            ASSERT_EQ(saveGame(), 1);
            fs::remove(name);
            plant(name);
            const DirectoryContents planted = contents();
            newGame->restore();
            EXPECT_EQ(saveGame(), 0);
            EXPECT_EQ(saveFolderNote(), "Remove " + std::string(name) + " to save again.");
            EXPECT_EQ(contents(), planted);
            fs::remove_all(name);
            EXPECT_EQ(saveGame(), 1) << "once it is removed, the game saves again";
            EXPECT_TRUE(loadsAGoodPair());
        }
    }
    EXPECT_EQ(outsideListing(), before);
}

// When every name a file could be set aside under is taken, the one to remove is named.
TEST_F(PlantedLeftovers, EverySetAsideNameTakenIsNamed) {
    struct Case {
        const char* what;
        bool cutSave;
        std::function<void()> plant;
        const char* kept;  // the name set aside under, -2 .. -9 added when taken
    };
    const Case cases[] = {
        {"a bad journal", false, [] { writeText(kSaveJournal, "00"); }, "grvsave.jnl.unreadable"},
        {"an unmatched backup", true, [] { writeRandomBytes(kLevelSaveBackup, sizeof(Level), 5); },
         "grvlvl.dat.old.unmatched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        if (c.cutSave) {
            saveCutAtTheCommit();
        } else {
            oldGame->restore();
            ASSERT_EQ(saveGame(), 1);
        }
        c.plant();
        for (int n = 1; n <= 9; ++n)
            writeText((std::string(c.kept) + (n == 1 ? "" : "-" + std::to_string(n))).c_str(), "taken");
        const std::string last = std::string(c.kept) + "-9";
        const auto planted = keptContents();
        for (const bool thenSave : {false, true}) {
            EXPECT_EQ(thenSave ? saveGame() : loadGame(), 0);
            EXPECT_EQ(saveFolderNote(), "Remove " + last + " to save again.");
        }
        const auto after = keptContents();
        EXPECT_TRUE(std::includes(after.begin(), after.end(), planted.begin(), planted.end()));
        fs::remove(last);
        EXPECT_TRUE(loadsAGoodPair());
        EXPECT_TRUE(fs::is_regular_file(last)) << "set aside under the name made free";
    }
}
