// The game in a browser: the web back end under the game, one game after
// another in the same page, saves kept in the browser's storage.

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "platform/screen.h"
#include "platform/web/web_backend.h"
#include "shell/command_loop.h"
#include "shell/startup.h"
#include "state/rolls.h"
#include "state/save_files.h"

namespace {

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

// One game from the title to its end: quitting, death or victory.
void playOneGame(WebBackend& web, std::uint32_t seed) {
    resetProgramState();
    try {
        startGame(seed);
        web.setGameInProgress(true);
        runCommandLoop();
    } catch (const ProgramExit&) {}
    web.setGameInProgress(false);
}

}  // namespace

int main() {
    WebBackend::waitForTheSiteGame();
    static WebBackend web;
    installBackend(&web);
    if (!web.openSaveFolder())
        std::fprintf(stderr, "gravemire: this browser keeps no storage for the page; games cannot be saved\n");
    setSaveCommitHook(&flushSaves);
    const std::optional<std::uint32_t> fixedSeed = seedFromAddress();
    try {
        for (;;) {
            playOneGame(web, fixedSeed ? *fixedSeed : seedFromClock());
            web.waitForRestart();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gravemire: stopped by an internal error: %s\n", e.what());
        return 1;
    }
}
