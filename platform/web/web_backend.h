#pragma once
// The browser back end (emscripten): the visible page drawn into the page's
// canvas, of which only the changed boxes are handed over; keys from keydown on
// the document; waits that suspend the program (Asyncify) until the next key or
// the end of the pause, so that an idle game costs the tab nothing. The page's
// own controls (the touch controls) queue key texts beside the keyboard. The
// save folder is kept in the browser's IndexedDB, one game per site.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/web/web_audio.h"

struct EmscriptenKeyboardEvent;

// Thrown out of a wait for a key, through the game, when the page was given a
// recording to replay (a #replay= link, a dropped file, a Watch link) while no
// game is under way.
struct PageAsksForReplay {};

// A recording the page was given: its bytes and what to call it in a sentence
// ("the recording in the link"), or the sentence that says why there is none.
struct PageRecording {
    std::string bytes;
    std::string name;
    std::string error;
};

// The ended line: what it says, the recording it offers (a file of the save
// folder; or, after a replay, the one the page gave), a sentence shown where
// the game was, and the games of the list it shows (text, recording file).
struct EndedLine {
    std::string headline;
    std::string recordingPath;
    std::string sentence;
    std::vector<std::pair<std::string, std::string>> games;
    bool replayed = false;
};

class WebBackend : public Backend {
public:
    WebBackend();
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;
    ~WebBackend() override;

    void setTitle(std::string_view title) override;
    std::string pollKey() override;
    void waitForKey() override;
    void sleepMs(int ms) override;
    bool waitForKeyFor(int ms) override;
    double timerSeconds() override;
    void present(const PagePixels& shown, std::span<const PageRegion> changed) override;
    void playEffect(Effect effect, int volume) override { audio_.playEffect(effect, volume); }
    void playMusic(Music piece, int volume) override { audio_.playMusic(piece, volume); }

    // Returns once this tab holds the site's one game: at once, or when another
    // tab that plays has been closed and the player chose to play here. Until
    // then nothing of the site's storage is touched. Before any other call.
    static void waitForTheSiteGame();
    // Makes a folder in memory the working directory, with the pair IndexedDB
    // holds read into it in one transaction. False when the browser keeps no
    // storage for the page: saves then fail.
    bool openSaveFolder();
    // Stores the folder's pair in IndexedDB in one transaction; false when it
    // failed, was aborted or took too long, and the folder holds the stored pair again.
    static bool flushSaveFolder();

    // While a game is under way, closing or reloading the tab asks first.
    void setGameInProgress(bool inProgress);
    // Shows that the game has ended and waits until the player starts again
    // or asks for a replay (then true: takeRequestedReplay has it); keys
    // meanwhile are the page's own.
    bool waitForRestart(const EndedLine& line);
    // The recording the page was given to replay, if any; taken once.
    static std::optional<PageRecording> takeRequestedReplay();
    // While a replay is shown, its state goes to a line of the page, with
    // buttons for the viewer's controls.
    void setReplayShown(bool shown);

    // The events deflated whole by the browser (CompressionStream), or none
    // where it cannot.
    static std::optional<std::string> deflateInPage(std::string_view bytes);
    // Stores a file of the save folder (a recording, the list of games) in
    // IndexedDB beside the pair, in the background.
    static void keepFile(const std::string& name);

    // While the game waits for a command on the main screen, the player's
    // text cell there (1-based) and the map view's rows from the top, for the
    // page's tap on the map; forgotten as soon as the game takes a key.
    void showPlayerCell(int row, int column, int viewRows);

    // The value of a parameter of the page's address (?seed=N), or none.
    static std::optional<std::string> pageParameter(std::string_view name);
    // 32 bits from the browser's random source.
    static std::uint32_t browserRandom();

private:
    static int onKeyDown(int eventType, const EmscriptenKeyboardEvent* event, void* self);
    bool handleKey(const EmscriptenKeyboardEvent& event);
    void queueKeys(const std::string& keys);
    // Moves the keys the page's own controls queued into the game's queue.
    void takePageKeys();

    std::deque<std::string> keys_;
    // The canvas's pixels as the browser takes them, red, green, blue, alpha.
    std::vector<std::uint32_t> rgba_;
    // A wait for a key while nothing can be lost gives way to a replay the page asks for.
    void giveWayToReplay();

    bool keysAreTheGames_ = true;
    bool playerCellShown_ = false;
    bool gameInProgress_ = false;
    bool replayShown_ = false;
    // A timed wait ended with no key: the wait after it is the same wait to the page.
    bool sameWait_ = false;
    double lastYield_ = 0;
    WebAudio audio_;
};
