// The viewer through its own key handling: keys pressed at moments of the
// headless back end's clock while it replays, and the titles it shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input_tap.h"
#include "platform/recording/recorder.h"
#include "platform/recording/replay_viewer.h"
#include "test_support.h"
#include "tools/key_script.h"

namespace {

// Keeps each title in the order it was set, so a test can look for one that was soon replaced as
// well as for the last.
class TitleLog : public HeadlessBackend {
public:
    void setTitle(std::string_view title) override {
        titles.emplace_back(title);
        // Passed on after logging, so the headless back end still sees the call as it would
        // without the log.
        HeadlessBackend::setTitle(title);
    }
    // Matches a part of a title, so a test need not know the key count at that moment.
    bool shown(std::string_view part) const {
        for (const std::string& t : titles)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> titles;
};

class ReplayViewerTest : public GameTest {
protected:
    void TearDown() override {
        // The tap points at a viewer, recorder or replayer local to the test body, which is gone
        // by now; it must be out before the base class tears down.
        installInputTap(nullptr);
        GameTest::TearDown();
    }

    // A short game recorded headless: its recording and last screen.
    Recording record(std::string_view script) {
        resetProgramState();
        HeadlessBackend typist;
        typist.pushKeys(parseKeyScript(script).keys);
        installBackend(&typist);
        Recorder recorder("played.grvrec", Recorder::Options{false, false});
        installInputTap(&recorder);
        // The script has to end the game itself: KeyScriptExhausted is not caught here, and finish
        // needs the exit code.
        const int code = runGame(51u);
        installInputTap(nullptr);
        recorder.finish(code);
        // Read before view resets the program state for the replay.
        playedScreen = screenText();
        // The typist dies with this call, so it may not stay installed.
        installBackend(&keys);
        RecordingOrError read = readRecordingFile("played.grvrec");
        EXPECT_EQ(read.error, "");
        return read.recording ? std::move(*read.recording) : Recording{};
    }

    // Replays under the viewer on the window; true when the game ended itself.
    bool view(ReplayViewer& viewer) {
        resetProgramState();
        installBackend(&window);
        installInputTap(&viewer);
        bool ended = false;
        try {
            // No seed is passed: the recording carries the one it was played with.
            runGame(std::nullopt);
            ended = true;
        } catch (const ReplayOver& over) {
            // Quitting is the one early end accepted; a replay that diverged fails here.
            EXPECT_EQ(over.why, ReplayOver::Why::Quit);
        }
        installInputTap(nullptr);
        return ended;
    }

    static constexpr std::string_view kGame = R"(Space n Enter "View" Enter Down Down Right s Left Up Q)";
    std::string playedScreen;
    TitleLog window;
};

TEST_F(ReplayViewerTest, PlaysAtThePaceItWasPlayedToTheSameEnd) {
    const Recording recording = record(kGame);
    ReplayViewer viewer(recording, nullptr);
    // The replay must not reach this key: it waits for holdAtEnd, and view returning true shows it
    // was not taken as a quit.
    window.pressAt(100000, "q");  // long after the end, to leave the last page
    EXPECT_TRUE(view(viewer));
    EXPECT_EQ(screenText(), playedScreen);
    EXPECT_EQ(viewer.keysPlayed(), recording.keyCount());
    EXPECT_GT(window.clockMs(), 0);
    viewer.holdAtEnd();
    EXPECT_EQ(window.titles.back(), "Gravemire 1.0 - replay the game is over, q quits, key " +
                                        std::to_string(recording.keyCount()) + " of " +
                                        std::to_string(recording.keyCount()));
    EXPECT_TRUE(window.shown("playing at x1, key "));
}

// The speed is changed while paused: two "+" take it from x1 to x4, which the title shows on
// resuming at 70, and the "-" at 75 halves it to the x2 checked at the end.
TEST_F(ReplayViewerTest, PauseStepSpeedAndQuitAnswerTheirKeys) {
    const Recording recording = record(kGame);
    ReplayViewer viewer(recording, nullptr);
    window.pressAt(20, " ");
    window.pressAt(30, ".");
    window.pressAt(40, ".");
    window.pressAt(50, "+");
    window.pressAt(60, "+");
    window.pressAt(70, " ");
    window.pressAt(75, "-");
    window.pressAt(80, "q");
    EXPECT_FALSE(view(viewer));
    EXPECT_TRUE(window.shown("replay paused"));
    EXPECT_TRUE(window.shown("playing at x4"));
    EXPECT_TRUE(window.shown("playing at x2"));
    EXPECT_LT(viewer.keysPlayed(), recording.keyCount());
    EXPECT_FALSE(viewer.paused());
    EXPECT_EQ(viewer.speed(), 2.0);
}

TEST_F(ReplayViewerTest, StepsPlayOneKeyEachWhilePaused) {
    const Recording recording = record(kGame);
    ReplayViewer viewer(recording, nullptr);
    // Paused at time 0, before a key has played, so the three steps alone account for the count of
    // 3.
    window.pressAt(0, " ");
    window.pressAt(100, ".");
    window.pressAt(200, ".");
    window.pressAt(300, ".");
    window.pressAt(400, "q");
    EXPECT_FALSE(view(viewer));
    EXPECT_EQ(viewer.keysPlayed(), 3u);
    EXPECT_TRUE(window.shown("replay paused, key 3 of "));
}

TEST_F(ReplayViewerTest, ToTheEndRunsWithoutWaiting) {
    const Recording recording = record(kGame);
    ReplayViewer viewer(recording, nullptr);
    // The clock moves only a little if the waits are dropped, hence the bound of 50 below.
    window.pressAt(1, "e");
    EXPECT_TRUE(view(viewer));
    EXPECT_EQ(screenText(), playedScreen);
    EXPECT_LT(window.clockMs(), 50);
}

// Taken over, the game plays on live, and its own recording replays it all.
TEST_F(ReplayViewerTest, TakeOverPlaysOnAsAGameThatRecordsItself) {
    const Recording recording = record(kGame);
    // Declared before the viewer, which is handed a bare pointer to it, so it outlives the viewer.
    std::unique_ptr<Recorder> live;
    ReplayViewer viewer(recording, [&](std::uint32_t seed, const std::vector<RecordedEvent>& soFar) -> InputTap* {
        live = std::make_unique<Recorder>("taken.grvrec", Recorder::Options{false, false});
        // The events replayed so far go in first; without them the new file would hold only the
        // live keys and could not replay from the start.
        live->startWith(seed, soFar);
        return live.get();
    });
    window.pressAt(60, "t");
    // These come after the take-over at 60, so they are the game's own keys, not the viewer's; Q
    // ends the game and lets view return true.
    for (const auto& [at, k] : std::vector<std::pair<int, std::string>>{
             {1000, std::string(key::PgDn)}, {1100, "d"}, {1200, "W"}, {1300, "Q"}})
        window.pressAt(at, k);
    EXPECT_TRUE(view(viewer));
    ASSERT_TRUE(live);
    EXPECT_TRUE(viewer.takenOver());
    EXPECT_EQ(window.titles.back(), "Gravemire 1.0");
    // Writes the end of the recording, so it has to come before the file is read back.
    live->finish(0);
    const std::string takenScreen = screenText();
    // Shows that the live keys changed the game, so the comparison below is not just with the old
    // recording.
    EXPECT_NE(takenScreen, playedScreen);

    RecordingOrError taken = readRecordingFile("taken.grvrec");
    ASSERT_TRUE(taken.recording) << taken.error;
    resetProgramState();
    Replayer again(std::move(*taken.recording));
    // A plain replayer, not the viewer: the new file has to stand on its own. TearDown takes it
    // out.
    installInputTap(&again);
    runGame(std::nullopt);
    EXPECT_EQ(screenText(), takenScreen);
}

// Right steps but Up does nothing, and closing the window counts as quitting.
TEST(ViewerControls, EachKeyIsItsControl) {
    const std::pair<std::string_view, ViewerControl> table[] = {
        {" ", ViewerControl::PauseResume}, {".", ViewerControl::Step},      {key::Right, ViewerControl::Step},
        {"+", ViewerControl::Faster},      {"-", ViewerControl::Slower},    {"e", ViewerControl::ToEnd},
        {"q", ViewerControl::Quit},        {key::Esc, ViewerControl::Quit}, {key::Close, ViewerControl::Quit},
        {"t", ViewerControl::TakeOver},    {"x", ViewerControl::None},      {key::Up, ViewerControl::None},
    };
    for (const auto& [k, control] : table) EXPECT_EQ(viewerControlOf(k), control) << keyScriptName(k);
}

}  // namespace
