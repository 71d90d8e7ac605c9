#pragma once
// The browser back end (emscripten): the visible page drawn into the page's
// canvas, of which only the changed boxes are handed over; keys from keydown on
// the document; waits that suspend the program (Asyncify) until the next key or
// the end of the pause, so that an idle game costs the tab nothing. The save
// folder is kept in the browser's IndexedDB, one game per site.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

struct EmscriptenKeyboardEvent;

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
    double timerSeconds() override;
    void present(const PagePixels& shown, std::span<const PageRegion> changed) override;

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
    // Shows that the game has ended and waits until the player starts again;
    // keys meanwhile are the page's own.
    void waitForRestart();

    // The value of a parameter of the page's address (?seed=N), or none.
    static std::optional<std::string> pageParameter(std::string_view name);
    // 32 bits from the browser's random source.
    static std::uint32_t browserRandom();

private:
    static int onKeyDown(int eventType, const EmscriptenKeyboardEvent* event, void* self);
    bool handleKey(const EmscriptenKeyboardEvent& event);
    void queueKeys(const std::string& keys);

    std::deque<std::string> keys_;
    // The canvas's pixels as the browser takes them, red, green, blue, alpha.
    std::vector<std::uint32_t> rgba_;
    bool keysAreTheGames_ = true;
};
