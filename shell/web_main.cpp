// The game in a browser: the web back end under the game, one game after
// another in the same page, saves kept in the browser's storage. Every game is
// recorded into the save folder's recordings/ and listed in the games played;
// a recording given to the page (a #replay= link, a dropped file, a Watch
// link) is replayed under the viewer's controls, and may be taken over.

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/map_view.h"
#include "platform/input_tap.h"
#include "platform/recording/recorder.h"
#include "platform/recording/recording_file.h"
#include "platform/recording/replay_viewer.h"
#include "platform/screen.h"
#include "platform/web/web_backend.h"
#include "shell/command_loop.h"
#include "shell/games_list.h"
#include "shell/recorded_run.h"
#include "shell/startup.h"
#include "state/item.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/save_files.h"

namespace {

constexpr char kSaveFolder[] = "/gravemire";
// The replayed start-up's lock file goes here, so that a replay never writes the save folder.
constexpr char kReplayFolder[] = "/replay";
constexpr std::size_t kListedGames = 10;

// ?seed=N starts every game of the page from that seed, to replay or share one.
std::optional<std::uint32_t> seedFromAddress() {
    const std::optional<std::string> text = WebBackend::pageParameter("seed");
    if (!text) return std::nullopt;
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seed);
    if (error == std::errc{} && end == text->data() + text->size()) return seed;
    std::fprintf(stderr, "gravemire: ?seed=%s is no whole number from 0 to 4294967295; a random game starts\n",
                 text->c_str());
    return std::nullopt;
}

// The clock mixed with the browser's random source, which stands in for the
// process id the desktop mixes in: two tabs opened at once play apart.
std::uint32_t seedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return startupSeed(static_cast<std::uint64_t>(ticks), WebBackend::browserRandom());
}

bool flushSaves() { return WebBackend::flushSaveFolder(); }

WebBackend* theBackend = nullptr;

// A tap on the map steps toward the tapped cell: the page needs the player's cell.
void showPlayerCell() { theBackend->showPlayerCell(player.y - viewTop(player.y) + 1, player.x + 1, kViewRows); }

std::string eventBytes(const Recording& r) {
    std::string events;
    for (const RecordedEvent& e : r.events) encodeEvent(e, events);
    return events;
}

// A game's recording is written as stored blocks while it is played; once it
// has ended it is compressed whole, and kept so only if it reads back as the
// same game.
void compressRecording(const std::string& path) {
    const RecordingOrError read = readRecordingFile(path);
    if (!read.recording || !read.recording->finished) return;
    const std::string events = eventBytes(*read.recording);
    const std::optional<std::string> deflated = WebBackend::deflateInPage(events);
    if (!deflated) return;
    const std::string packed = recordingFileOf(read.recording->seed, *deflated);
    const RecordingOrError check = parseRecording(packed, path);
    if (!check.recording || !check.recording->finished || eventBytes(*check.recording) != events) {
        std::fprintf(stderr, "gravemire: the compressed recording %s does not read back; it is kept as it was\n",
                     path.c_str());
        return;
    }
    const std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out << packed;
        if (!out.flush()) return;
    }
    if (std::rename(fresh.c_str(), path.c_str()) != 0) return;
    WebBackend::keepFile(path);
}

// Each block of a game under way goes to the browser's storage too: a closed
// tab loses at most the last two seconds.
std::unique_ptr<Recorder> newRecorder() {
    auto recorder = std::make_unique<Recorder>(newRecordingPath(kRecordingsFolder), Recorder::Options{});
    Recorder* r = recorder.get();
    r->setAfterBlock([r](const std::string& path) {
        if (r->gameUnderWay()) WebBackend::keepFile(path);
    });
    return recorder;
}

// Ends a recorded game: the last block, the file compressed, and its line in
// the list of games. The recording's path, or empty when there is none.
std::string endRecording(Recorder& recorder, int code) {
    recorder.finish(code);
    if (!recorder.gameUnderWay()) {
        // The title and the menu alone are no game.
        std::remove(recorder.path().c_str());
        return {};
    }
    std::string file;
    if (recorder.error().empty()) {
        compressRecording(recorder.path());
        file = std::filesystem::path(recorder.path()).filename().string();
    } else {
        std::fprintf(stderr, "gravemire: the game was not wholly recorded: %s\n", recorder.error().c_str());
    }
    if (appendToGamesList(gameJustPlayed(recorder.recordedSeed(), recorder.keys(), file)))
        WebBackend::keepFile(kGamesListFile);
    else
        std::fprintf(stderr, "gravemire: cannot add the game to %s\n", kGamesListFile);
    return file.empty() ? std::string() : recorder.path();
}

// The newest games of the list, for the ended line: a line of text, and the
// recording's path when it is there to be watched.
std::vector<std::pair<std::string, std::string>> listedGames() {
    std::ifstream in(kGamesListFile, std::ios::binary);
    std::vector<PlayedGame> games;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (std::optional<PlayedGame> g = parseGamesListLine(line)) games.push_back(std::move(*g));
    }
    std::vector<std::pair<std::string, std::string>> listed;
    for (auto g = games.rbegin(); g != games.rend() && listed.size() < kListedGames; ++g) {
        std::string text = g->date + "  " + g->name + ", level " + std::to_string(g->deepestLevel) + ", " +
                           std::to_string(g->experience) + " experience, " + g->ending + ", " +
                           std::to_string(g->keys) + " keys";
        std::string path = std::string(kRecordingsFolder) + "/" + g->recording;
        std::error_code error;
        // Only a plain name of recordings/ is watched: the list is a file anyone could edit.
        const bool plain = g->recording.find('/') == std::string::npos && g->recording != "." && g->recording != ".." &&
                           std::filesystem::is_regular_file(path, error);
        listed.emplace_back(std::move(text), plain ? std::move(path) : std::string());
    }
    return listed;
}

std::string capitalized(std::string sentence) {
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    return sentence;
}

// Clears what a tap, a replay shown or a game in progress left when a game
// stops by any way, a replay asked for by the page included.
class GameUnderTap {
public:
    GameUnderTap(WebBackend& web, InputTap* tap) : web_(web) { installInputTap(tap); }
    ~GameUnderTap() {
        installInputTap(nullptr);
        web_.setGameInProgress(false);
        web_.setReplayShown(false);
        if (::chdir(kSaveFolder) != 0) std::perror("gravemire: the save folder");
    }
    GameUnderTap(const GameUnderTap&) = delete;
    GameUnderTap& operator=(const GameUnderTap&) = delete;

private:
    WebBackend& web_;
};

// One game from the title to its end (quitting, death or victory), recorded.
EndedLine playOneGame(WebBackend& web, std::uint32_t seed) {
    resetProgramState();
    std::unique_ptr<Recorder> recorder = newRecorder();
    int code = 0;
    {
        GameUnderTap under(web, recorder.get());
        try {
            startGame(seed);
            recorder->gameStarted(storedName(player.name));
            web.setGameInProgress(true);
            runCommandLoop();
        } catch (const ProgramExit& exit) {
            code = exit.code;
        } catch (const PageAsksForReplay&) {
            // Only the title or the menu was shown: nothing to keep.
            std::remove(recorder->path().c_str());
            throw;
        } catch (...) {
            // What was played up to the fault is kept for whoever looks into it.
            recorder->writePending();
            throw;
        }
    }
    return {"The game has ended.", endRecording(*recorder, code), {}, {}};
}

// A recording replayed in the page under the viewer's controls. The replay
// writes nothing into the save folder; a game taken over plays on there,
// recorded as a game of its own.
EndedLine replayInPage(WebBackend& web, PageRecording given) {
    if (!given.error.empty()) return {"The recording cannot be played.", {}, capitalized(given.error), {}};
    RecordingOrError read = parseRecording(given.bytes, given.name);
    if (!read.recording) return {"The recording cannot be played.", {}, capitalized(read.error), {}};
    resetProgramState();
    ::mkdir(kReplayFolder, 0700);
    if (::chdir(kReplayFolder) != 0)
        return {"The recording cannot be played.", {}, "The page has no folder for a replay.", {}};
    std::unique_ptr<Recorder> live;
    ReplayViewer* viewing = nullptr;
    ReplayViewer viewer(std::move(*read.recording),
                        [&](std::uint32_t seed, const std::vector<RecordedEvent>& soFar) -> InputTap* {
                            if (::chdir(kSaveFolder) != 0) return nullptr;
                            live = newRecorder();
                            live->startWith(seed, soFar);
                            web.setReplayShown(false);
                            if (viewing->gameUnderWay()) {
                                live->gameStarted(storedName(player.name));
                                web.setGameInProgress(true);
                            }
                            return live.get();
                        });
    viewing = &viewer;
    int code = 0;
    bool ended = false;
    {
        GameUnderTap under(web, &viewer);
        web.setReplayShown(true);
        try {
            startGame(std::nullopt);
            if (InputTap* tap = inputTap()) tap->gameStarted(storedName(player.name));
            if (viewer.takenOver()) web.setGameInProgress(true);
            runCommandLoop();
        } catch (const ProgramExit& exit) {
            code = exit.code;
            ended = true;
        } catch (const ReplayOver& over) {
            if (over.why == ReplayOver::Why::Diverged)
                return {"The recording cannot be played.", {}, replayDoesNotFit(capitalized(given.name)), {}};
            return {"The replay has ended.", {}, {}, {}, true};
        } catch (const PageAsksForReplay&) {
            // Taken over at the title or the menu: no game to keep.
            if (live) std::remove(live->path().c_str());
            throw;
        } catch (...) {
            if (live) live->writePending();
            throw;
        }
        if (ended && !live) viewer.holdAtEnd();
    }
    if (live) return {"The game has ended.", endRecording(*live, code), {}, {}};
    return {"The replay has ended.", {}, {}, {}, true};
}

}  // namespace

int main() {
    WebBackend::waitForTheSiteGame();
    static WebBackend web;
    installBackend(&web);
    theBackend = &web;
    setBeforeCommandKey(&showPlayerCell);
    if (!web.openSaveFolder())
        std::fprintf(stderr, "gravemire: this browser keeps no storage for the page; games cannot be saved\n");
    setSaveCommitHook(&flushSaves);
    const std::optional<std::uint32_t> fixedSeed = seedFromAddress();
    // A #replay= link is watched before any game.
    std::optional<PageRecording> asked = WebBackend::takeRequestedReplay();
    try {
        for (;;) {
            EndedLine line;
            try {
                line = asked ? replayInPage(web, std::move(*asked))
                             : playOneGame(web, fixedSeed ? *fixedSeed : seedFromClock());
            } catch (const PageAsksForReplay&) {
                asked = WebBackend::takeRequestedReplay();
                continue;
            }
            asked.reset();
            line.games = listedGames();
            if (web.waitForRestart(line)) asked = WebBackend::takeRequestedReplay();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gravemire: stopped by an internal error: %s\n", e.what());
        return 1;
    }
}
