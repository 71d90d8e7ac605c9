/*
 * Runs the game with an input tap installed: a recorder for a new game, a viewer for a replay.
 * Both paths take the tap out again before the object behind it is destroyed, on a normal return
 * and on an exception alike. A replay runs in a temporary working directory; when the player takes
 * over, the process returns to the save folder and play goes on under a second recorder. Once the
 * game returns normally, the recorder in use is closed and its game entered in the list.
 */
#include "shell/recorded_run.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/input_tap.h"
#include "platform/recording/recorder.h"
#include "platform/recording/replay_viewer.h"
#include "shell/games_list.h"
#include "shell/startup.h"
#include "state/item.h"
#include "state/records.h"

namespace fs = std::filesystem;

namespace {

// Ends a recorded game: the last block, and its line in the list of games.
void endRecording(Recorder& recorder, int code) {
    recorder.finish(code);
    if (!recorder.error().empty())
        std::cerr << "gravemire: the game was not wholly recorded: " << recorder.error() << '\n';
    if (!recorder.gameUnderWay()) return;
    // After a recording error the game is still listed, but with an empty file name.
    const std::string file = recorder.error().empty() ? fs::path(recorder.path()).filename().string() : "";
    if (!appendToGamesList(gameJustPlayed(recorder.recordedSeed(), recorder.keys(), file)))
        std::cerr << "gravemire: cannot add the game to " << kGamesListFile << '\n';
}

// A folder of the replay's own for what its start-up touches (the folder's
// lock file), so that the save folder is not written; removed at the end.
class ReplayFolder {
public:
    // The save folder is noted before the working directory changes, since it is the way back.
    ReplayFolder() : saveFolder_(fs::current_path()) {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        if (error) return;
        // A name no one else has made: create_directory makes it or says it was there.
        const auto start = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        // Tries up to 100 successive numbers; a name already taken makes create_directory return
        // false, and the next is tried.
        for (unsigned long long n = 0; n < 100 && path_.empty(); ++n) {
            const fs::path candidate = temporary / ("gravemire-replay-" + std::to_string(start + n));
            if (!fs::create_directory(candidate, error) || error) continue;
            fs::permissions(candidate, fs::perms::owner_all, error);
            path_ = candidate;
        }
        if (path_.empty()) return;
        fs::current_path(path_, error);
        // A folder that cannot be entered is removed, and the emptied path makes made() report
        // failure.
        if (error) {
            fs::remove(path_, error);
            path_.clear();
        }
    }
    ~ReplayFolder() {
        // Leave before deleting, or the process would be left in a directory that no longer
        // exists.
        backToSaveFolder();
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;

    bool made() const { return !path_.empty(); }
    bool backToSaveFolder() {
        std::error_code error;
        fs::current_path(saveFolder_, error);
        return !error;
    }

private:
    fs::path saveFolder_;
    fs::path path_;
};

}  // namespace

int playRecordedGame(std::optional<std::uint32_t> seed) {
    Recorder recorder(newRecordingPath(kRecordingsFolder), Recorder::Options{});
    installInputTap(&recorder);
    int code = 0;
    try {
        code = runGame(seed);
    } catch (...) {
        // What was played up to the fault is kept for whoever looks into it.
        recorder.writePending();
        installInputTap(nullptr);
        throw;
    }
    installInputTap(nullptr);
    endRecording(recorder, code);
    return code;
}

int replayInWindow(Recording recording, const std::string& name) {
    ReplayFolder folder;
    if (!folder.made()) {
        std::cerr << "gravemire: cannot make a folder for the replay to run in\n";
        return 1;
    }
    // Declared before the viewer, so it is destroyed after it: the viewer is handed a bare pointer
    // to this recorder.
    std::unique_ptr<Recorder> live;
    // The callback needs the viewer while that is still being constructed, so it goes through this
    // pointer, set before the game runs.
    ReplayViewer* viewing = nullptr;
    ReplayViewer viewer(std::move(recording),
                        [&](std::uint32_t seed, const std::vector<RecordedEvent>& soFar) -> InputTap* {
                            // This must come first: the recordings path is relative and would
                            // otherwise lead into the temporary folder, which is deleted at the
                            // end.
                            if (!folder.backToSaveFolder()) return nullptr;
                            live = std::make_unique<Recorder>(newRecordingPath(kRecordingsFolder), Recorder::Options{});
                            live->startWith(seed, soFar);
                            if (viewing->gameUnderWay()) live->gameStarted(storedName(player.name));
                            return live.get();
                        });
    viewing = &viewer;
    installInputTap(&viewer);
    int code = 0;
    bool ended = false;
    try {
        code = runGame(std::nullopt);
        ended = true;
    } catch (const ReplayOver& over) {
        installInputTap(nullptr);
        if (over.why == ReplayOver::Why::Diverged) {
            std::cerr << "gravemire: " << replayDoesNotFit("the recording " + name) << '\n';
            return 2;
        }
        return 0;
    } catch (...) {
        installInputTap(nullptr);
        if (live) live->writePending();
        throw;
    }
    installInputTap(nullptr);
    // A game taken over ends like any recorded one and passes on its own exit code; a replay
    // merely watched returns 0.
    if (live) {
        endRecording(*live, code);
        return code;
    }
    if (ended) viewer.holdAtEnd();
    return 0;
}
