// Recordings made of headless games replay to the same screens and records;
// the file format refuses what it cannot trust, with one sentence.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input_tap.h"
#include "platform/recording/recorder.h"
#include "platform/recording/recording_file.h"
#include "platform/recording/replayer.h"
#include "state/save_files.h"
#include "test_support.h"
#include "tools/key_script.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::byte> recordBytes(const auto& record) {
    const auto bytes = std::as_bytes(std::span(&record, 1));
    return {bytes.begin(), bytes.end()};
}

// What a game left behind: its last page, both records, and the pair on disk.
struct Outcome {
    std::string screen;
    std::vector<std::byte> level;
    std::vector<std::byte> player;
    std::string savedLevel;
    std::string savedPlayer;
};

Outcome outcomeNow() {
    return {screenText(), recordBytes(level), recordBytes(player), fileText(kLevelSaveFile), fileText(kPlayerSaveFile)};
}

class RecordingTest : public GameTest {
protected:
    void TearDown() override {
        installInputTap(nullptr);
        GameTest::TearDown();
    }

    // Plays the script from the seed, recorded into path (typed on the typist given, or a plain one).
    Outcome playRecorded(std::uint32_t seed, std::string_view script, const std::string& path,
                         HeadlessBackend* given = nullptr) {
        resetProgramState();
        HeadlessBackend plain;
        HeadlessBackend& typist = given != nullptr ? *given : plain;
        const KeyScript keysOf = parseKeyScript(script);
        EXPECT_EQ(keysOf.error, "");
        typist.pushKeys(keysOf.keys);
        installBackend(&typist);
        Recorder recorder(path, Recorder::Options{false, false});
        installInputTap(&recorder);
        bool ended = false;
        int code = 0;
        try {
            code = runGame(seed);
            ended = true;
        } catch (const KeyScriptExhausted&) {}
        installInputTap(nullptr);
        if (ended) {
            recorder.finish(code);
        } else {
            recorder.writePending();
        }
        EXPECT_EQ(recorder.error(), "");
        Outcome o = outcomeNow();
        installBackend(&keys);
        return o;
    }

    // Replays the file with no key to read; the pair it saved last is returned as saved.
    Outcome replayed(const std::string& path) {
        resetProgramState();
        RecordingOrError read = readRecordingFile(path);
        EXPECT_EQ(read.error, "");
        if (!read.recording) return {};
        HeadlessBackend noKeys;
        installBackend(&noKeys);
        Replayer replayer(std::move(*read.recording));
        installInputTap(&replayer);
        try {
            runGame(std::nullopt);
        } catch (const ReplayOver& over) {
            EXPECT_EQ(over.why, ReplayOver::Why::Ended);
        }
        installInputTap(nullptr);
        Outcome o = outcomeNow();
        EXPECT_EQ(noKeys.pendingKeys(), 0u);
        if (replayer.lastSavedPair()) {
            o.savedLevel.assign(reinterpret_cast<const char*>(replayer.lastSavedPair()->first.data()),
                                replayer.lastSavedPair()->first.size());
            o.savedPlayer.assign(reinterpret_cast<const char*>(replayer.lastSavedPair()->second.data()),
                                 replayer.lastSavedPair()->second.size());
        }
        installBackend(&keys);
        return o;
    }

    static void expectSame(const Outcome& a, const Outcome& b) {
        EXPECT_EQ(a.screen, b.screen);
        EXPECT_TRUE(a.level == b.level) << "the Level records differ";
        EXPECT_TRUE(a.player == b.player) << "the Player records differ";
        EXPECT_TRUE(a.savedLevel == b.savedLevel) << "the saved levels differ";
        EXPECT_TRUE(a.savedPlayer == b.savedPlayer) << "the saved players differ";
    }
};

constexpr std::string_view kStart = R"(Space n Enter "Rec" Enter )";

TEST_F(RecordingTest, EveryGoldenGameReplaysFromItsRecording) {
    const fs::path folder = fs::path(GRAVEMIRE_SOURCE_DIR) / "tests" / "golden";
    int games = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".keys") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string script = fileText(entry.path());
        unsigned seed = 0;
        std::sscanf(script.c_str(), "# seed %u", &seed);
        const std::string path = entry.path().stem().string() + ".grvrec";
        const Outcome played = playRecorded(seed, script, path);
        expectSame(played, replayed(path));
        std::string golden = fileText(fs::path(entry.path()).replace_extension(".screen"));
        EXPECT_EQ(played.screen, golden);
        ++games;
    }
    EXPECT_GE(games, 6);
}

// The pair it saved is left by the replay byte for byte, and a session that
// loads a saved game replays once the save files are gone.
TEST_F(RecordingTest, ALoadedGameReplaysWithoutTheSaveFiles) {
    const Outcome first = playRecorded(31, std::string(kStart) + "Down Right Right s W Q", "first.grvrec");
    ASSERT_FALSE(first.savedLevel.empty());
    expectSame(first, replayed("first.grvrec"));

    const Outcome second = playRecorded(32, "Space l Left Up g R Down d W Q", "second.grvrec");
    ASSERT_NE(second.savedLevel, first.savedLevel);
    fs::remove(kLevelSaveFile);
    fs::remove(kPlayerSaveFile);
    const Outcome again = replayed("second.grvrec");
    expectSame(second, again);
    EXPECT_FALSE(fs::exists(kLevelSaveFile)) << "a replay writes no save file";
}

// A failed load and a failed save are replayed as they went, notes included.
TEST_F(RecordingTest, LoadsAndSavesThatFailedReplayAsTheyWent) {
    const Outcome played = playRecorded(33, "Space l Space " + std::string(kStart.substr(6)) + "R Q", "failed.grvrec");
    EXPECT_NE(played.screen.find("Could not load save game."), std::string::npos);
    expectSame(played, replayed("failed.grvrec"));
}

// A game cut short (the script ran out, as a crash would stop it) replays as far as it went.
TEST_F(RecordingTest, AGameCutShortReplaysAsFarAsItWent) {
    const Outcome played = playRecorded(34, std::string(kStart) + "Down Down Left", "cut.grvrec");
    const RecordingOrError read = readRecordingFile("cut.grvrec");
    ASSERT_TRUE(read.recording);
    EXPECT_FALSE(read.recording->finished);
    expectSame(played, replayed("cut.grvrec"));
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// Another game holding the folder, as a second process would: a lock of its own on the lock file.
class OtherGame {
public:
    OtherGame() : fd_(::open(kSaveLock, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherGame() {
        if (fd_ >= 0) ::close(fd_);
    }
    OtherGame(const OtherGame&) = delete;
    OtherGame& operator=(const OtherGame&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// The lock's answer at start-up is the recording's, not the folder's: a game
// refused beside another replays refused in a folder no one holds, and a game
// that started replays beside a game that holds the folder. The replay never
// touches the lock file.
TEST_F(RecordingTest, StartUpsLockAnswerIsReplayedNotAskedAgain) {
    for (const bool heldWhenPlayed : {true, false}) {
        SCOPED_TRACE(heldWhenPlayed ? "refused beside another game" : "started alone");
        const fs::path played = fs::current_path() / (heldWhenPlayed ? "refused" : "alone");
        const fs::path replayedIn = fs::current_path() / (heldWhenPlayed ? "free" : "held");
        fs::create_directories(played);
        fs::create_directories(replayedIn);
        const std::string file = (played / "game.grvrec").string();
        fs::current_path(played);
        Outcome first;
        {
            std::optional<OtherGame> other;
            if (heldWhenPlayed) other.emplace();
            ASSERT_TRUE(!other || other->held());
            ::testing::internal::CaptureStderr();
            first = playRecorded(41, std::string(kStart) + "Down Q", file);
            ::testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(first.screen.find(kAnotherGameRunning) != std::string::npos, heldWhenPlayed);

        fs::current_path(replayedIn);
        std::optional<OtherGame> other;
        if (!heldWhenPlayed) other.emplace();
        ASSERT_TRUE(!other || other->held());
        const auto before = namesIn(replayedIn);
        ::testing::internal::CaptureStderr();
        expectSame(first, replayed(file));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(namesIn(replayedIn), before) << "the replay touched the folder";
        fs::current_path(played.parent_path());
    }
}

// A back end whose line drops once its keys are typed, as the terminal's
// does: the hang-up key, then every wait throws HungUp.
class LineThatDrops : public HeadlessBackend {
public:
    void waitForKey() override {
        if (pendingKeys() == 0) {
            if (hungUp_) throw HungUp{};
            hungUp_ = true;
            pushKey(key::HangUp);
        }
        HeadlessBackend::waitForKey();
    }

private:
    bool hungUp_ = false;
};

// The hang-up saves, in the command loop or on a screen of its own (the
// inventory), and the recording replays to the same saved pair.
TEST_F(RecordingTest, AHangUpReplaysToTheSameSavedPair) {
    for (const char* where : {"", "i "}) {
        SCOPED_TRACE(*where == 0 ? "in the command loop" : "in the inventory");
        fs::remove(kLevelSaveFile);
        fs::remove(kPlayerSaveFile);
        LineThatDrops line;
        const std::string script = std::string(kStart) + "Down Right " + where;
        const std::string file = std::string(*where == 0 ? "loop" : "inventory") + ".grvrec";
        const Outcome played = playRecorded(42, script, file, &line);
        ASSERT_FALSE(played.savedLevel.empty()) << "the hang-up saved nothing";
        const RecordingOrError read = readRecordingFile(file);
        ASSERT_TRUE(read.recording) << read.error;
        EXPECT_TRUE(read.recording->finished);
        const bool thrown = std::ranges::any_of(
            read.recording->events, [](const RecordedEvent& e) { return std::holds_alternative<RecordedHungUp>(e); });
        EXPECT_EQ(thrown, *where != 0);
        fs::remove(kLevelSaveFile);
        fs::remove(kPlayerSaveFile);
        expectSame(played, replayed(file));
    }
}

// A recording made before the lock was recorded replays with the folder free,
// and a game taken over from it records the answer the replay gave.
TEST_F(RecordingTest, AVersionOneRecordingReplaysWithTheFolderFree) {
    const Outcome played = playRecorded(43, std::string(kStart) + "Down Right Q", "new.grvrec");
    RecordingOrError read = readRecordingFile("new.grvrec");
    ASSERT_TRUE(read.recording);
    auto& events = read.recording->events;
    ASSERT_FALSE(events.empty());
    ASSERT_TRUE(std::holds_alternative<RecordedFolderLock>(events.front()));
    events.erase(events.begin());
    read.recording->version = 1;

    resetProgramState();
    const fs::path home = fs::current_path();
    fs::create_directories("held");
    fs::current_path("held");
    {
        OtherGame other;  // not asked: the version 1 game found the folder free
        ASSERT_TRUE(other.held());
        Replayer replayer(*read.recording);
        installInputTap(&replayer);
        EXPECT_EQ(runGame(std::nullopt), 0);
        installInputTap(nullptr);
    }
    fs::current_path(home);
    EXPECT_EQ(screenText(), played.screen);

    events.pop_back();  // a game taken over had not ended
    Recorder taken("taken.grvrec", Recorder::Options{false, false});
    taken.startWith(read.recording->seed, events);
    taken.finish(0);
    const RecordingOrError again = readRecordingFile("taken.grvrec");
    ASSERT_TRUE(again.recording) << again.error;
    ASSERT_FALSE(again.recording->events.empty());
    const auto* lock = std::get_if<RecordedFolderLock>(&again.recording->events.front());
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->busy);
    EXPECT_EQ(again.recording->events.size(), events.size() + 2) << "the lock, what was played, the end";
}

TEST_F(RecordingTest, AReplayOfAnotherGameIsToldApart) {
    playRecorded(35, std::string(kStart) + "Down W Q", "other.grvrec");
    RecordingOrError read = readRecordingFile("other.grvrec");
    ASSERT_TRUE(read.recording);
    // The save the game asks for now finds a key in its place.
    auto& events = read.recording->events;
    const auto save =
        std::ranges::find_if(events, [](const RecordedEvent& e) { return std::holds_alternative<RecordedSave>(e); });
    ASSERT_NE(save, events.end());
    *save = RecordedKey{"x", 0, 0};
    resetProgramState();
    Replayer replayer(std::move(*read.recording));
    installInputTap(&replayer);
    try {
        runGame(std::nullopt);
        ADD_FAILURE() << "the replay went on";
    } catch (const ReplayOver& over) {
        EXPECT_EQ(over.why, ReplayOver::Why::Diverged);
    }
}

TEST_F(RecordingTest, AKeyCostsAtMostFourBytesBeforeCompression) {
    HeadlessBackend typist;
    installBackend(&typist);
    std::string script = std::string(kStart);
    for (int i = 0; i < 500; ++i) script += (i % 3 == 0 ? "Down " : i % 3 == 1 ? "Right " : "s ");
    const KeyScript keysOf = parseKeyScript(script + "Q");
    typist.pushKeys(keysOf.keys);
    Recorder recorder("bytes.grvrec", Recorder::Options{false, false});
    installInputTap(&recorder);
    EXPECT_EQ(runGame(36u), 0);
    installInputTap(nullptr);
    recorder.finish(0);
    EXPECT_GE(recorder.keys(), 500u);
    EXPECT_LE(recorder.eventBytes(), 4 * recorder.keys());
}

// A game killed while the player thinks has lost nothing: the recorder wrote
// a block two seconds after the last, while waiting; and a save writes one at once.
TEST_F(RecordingTest, AKilledGameLosesNothingOnceThePlayerStopped) {
    HeadlessBackend player;
    long long at = 0;
    for (const std::string& k : parseKeyScript(std::string(kStart) + "Down W Right").keys) player.pressAt(at += 50, k);
    player.pressAt(at += 4000, std::string(key::Left));
    player.pressAt(at += 100, std::string(key::Up));
    installBackend(&player);
    Recorder recorder("killed.grvrec", Recorder::Options{true, false});
    installInputTap(&recorder);
    const std::size_t saved = [&] {
        try {
            runGame(37u);
        } catch (const KeyScriptExhausted&) {}
        return recorder.keys();
    }();
    installInputTap(nullptr);
    const std::string screen = screenText();
    // Killed here: neither finish nor a last block.
    const RecordingOrError read = readRecordingFile("killed.grvrec");
    ASSERT_TRUE(read.recording) << read.error;
    EXPECT_FALSE(read.recording->finished);
    EXPECT_EQ(read.recording->keyCount(), saved);
    installBackend(&keys);
    EXPECT_EQ(replayed("killed.grvrec").screen, screen);
}

// ---- The file format --------------------------------------------------------

std::string shortRecording() {
    std::string events;
    encodeEvent(RecordedFolderLock{true}, events);
    encodeEvent(RecordedKey{" ", 1, 12}, events);
    encodeEvent(RecordedKey{"\xFF\x8D", 0, 3}, events);
    encodeEvent(RecordedHungUp{}, events);
    encodeEvent(RecordedSave{1, ""}, events);
    encodeEvent(RecordedEnd{0}, events);
    BlockWriter blocks;
    return BlockWriter::header(777) + blocks.block(events, true);
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The header with its check made right again after a change.
std::string withHeaderCheck(std::string bytes) {
    std::string header = bytes.substr(0, 16);
    std::string checked = BlockWriter::header(0);  // for the layout only
    (void)checked;
    // CRC-32 as zlib computes it, via a fresh header of the same fields is not
    // possible for a changed field, so it is computed here.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : header) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    putU32(bytes, 16, ~crc);
    return bytes;
}

TEST(RecordingFile, ReadsBackWhatWasWritten) {
    const RecordingOrError read = parseRecording(shortRecording(), "it");
    ASSERT_TRUE(read.recording) << read.error;
    EXPECT_EQ(read.recording->seed, 777u);
    EXPECT_TRUE(read.recording->finished);
    EXPECT_EQ(read.recording->version, kRecordingVersion);
    ASSERT_EQ(read.recording->events.size(), 6u);
    EXPECT_TRUE(std::get<RecordedFolderLock>(read.recording->events[0]).busy);
    const auto& first = std::get<RecordedKey>(read.recording->events[1]);
    EXPECT_EQ(first.key, " ");
    EXPECT_EQ(first.emptiesBefore, 1);
    EXPECT_EQ(first.hundredths, 12u);
    EXPECT_EQ(std::get<RecordedKey>(read.recording->events[2]).key, "\xFF\x8D");
    EXPECT_TRUE(std::holds_alternative<RecordedHungUp>(read.recording->events[3]));
    EXPECT_EQ(read.recording->keyCount(), 2u);
}

TEST(RecordingFile, RefusesEachDamageWithItsSentence) {
    const std::string good = shortRecording();
    const std::size_t block = kRecordingHeaderSize;
    struct Case {
        const char* what;
        std::string bytes;
        const char* sentence;
    };
    std::string newer = good;
    newer[8] = static_cast<char>(kRecordingVersion + 1);
    // Version 1 had no token for the lock or a hang-up.
    std::string version1 = good;
    version1[8] = 1;
    std::string compression = good;
    compression[14] = 7;
    std::string kind = good;
    kind[block] = 'X';
    std::string length = good;
    putU32(length, block + 1, 3);
    std::string data = good;
    data[block + 6] ^= 0x55;
    std::string check = good;
    check[good.size() - 1] ^= 1;
    std::string seed = good;
    seed[10] ^= 1;
    std::string notDeflate = good.substr(0, block) + "F";
    {
        std::string payload = "\xFF\xFF\xFF\xFF";
        std::string b = "F";
        b += std::string(4, '\0');
        putU32(b, 1, static_cast<std::uint32_t>(payload.size()));
        b += payload;
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char c : b) {
            crc ^= static_cast<std::uint8_t>(c);
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        b += std::string(4, '\0');
        putU32(b, b.size() - 4, ~crc);
        notDeflate = good.substr(0, block) + b;
    }
    std::string badEvent;
    {
        BlockWriter blocks;
        badEvent = BlockWriter::header(1) + blocks.block("\xFF", true);
    }
    std::string lockAnswer;
    {
        BlockWriter blocks;
        lockAnswer = BlockWriter::header(1) + blocks.block("\xC5\x02", true);
    }
    std::string endless;
    {
        std::string events;
        encodeEvent(RecordedEmpties{(1u << 24) + 1}, events);
        BlockWriter blocks;
        endless = BlockWriter::header(1) + blocks.block(events, true);
    }
    const Case cases[] = {
        {"empty", "", "it is not a Gravemire recording."},
        {"foreign", "PK\x03\x04 a zip file, not a recording", "it is not a Gravemire recording."},
        {"a future version", withHeaderCheck(newer),
         "it was made by a newer Gravemire (recording version 3); this one reads version 2."},
        {"a version 1 file with a later event", withHeaderCheck(version1), "it is damaged: an event does not read."},
        {"a lock answer that is no answer", lockAnswer, "it is damaged: an event does not read."},
        {"an unknown compression", withHeaderCheck(compression), "it is damaged: its header does not check out."},
        {"the seed, unchecked", seed, "it is damaged: its header does not check out."},
        {"the block's kind", kind, "it is damaged: a block does not check out."},
        {"the block's length", length, "it is damaged: a block does not check out."},
        {"a byte of the data", data, "it is damaged: a block does not check out."},
        {"the block's check", check, "it is damaged: a block does not check out."},
        {"bytes after the end", good + "F", "it is damaged: there are bytes after its end."},
        {"data that is not deflate", notDeflate, "it is damaged: its data does not inflate."},
        {"an event that does not read", badEvent, "it is damaged: an event does not read."},
        {"more empty looks than a game takes", endless, "it is damaged: it holds more than any game reaches."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordingOrError read = parseRecording(c.bytes, "it");
        EXPECT_FALSE(read.recording);
        EXPECT_EQ(read.error, c.sentence);
    }
}

// Only a cut after the header or a whole block reads, as a game cut short.
TEST(RecordingFile, ACutAtEveryLengthIsRefusedOrReadsAsCutShort) {
    const std::string good = shortRecording();
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        const RecordingOrError read = parseRecording(good.substr(0, length), "it");
        if (length == kRecordingHeaderSize) {
            ASSERT_TRUE(read.recording);
            EXPECT_FALSE(read.recording->finished);
            EXPECT_TRUE(read.recording->events.empty());
            continue;
        }
        EXPECT_FALSE(read.recording);
        if (length == 0) {
            EXPECT_EQ(read.error, "it is not a Gravemire recording.");
        } else {
            EXPECT_TRUE(read.error.starts_with("it is cut short: it ends inside ")) << read.error;
        }
    }
}

TEST(RecordingFile, AFileThatCannotBeReadIsNamed) {
    const RecordingOrError read = readRecordingFile("/nonexistent/game.grvrec");
    EXPECT_FALSE(read.recording);
    EXPECT_EQ(read.error, "cannot read the recording /nonexistent/game.grvrec: No such file or directory.");
}

TEST(RecordingFile, ANameOfTheCharacterGoesIntoTheFileName) {
    EXPECT_EQ(namedRecordingPath("recordings/2026-12-21_12-47-10.grvrec", "Ostrevane Seeker"),
              "recordings/2026-12-21_12-47-10_Ostrevane-Seeker.grvrec");
    EXPECT_EQ(namedRecordingPath("r/a.grvrec", "../../etc/passwd"), "r/a_etc-passwd.grvrec");
    EXPECT_EQ(namedRecordingPath("r/a.grvrec", "\x01\x02"), "r/a.grvrec");
}

}  // namespace
