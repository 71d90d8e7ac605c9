#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/cp437.h"
#include "platform/key_texts.h"
#include "platform/screen.h"
#include "platform/web/web_key_map.h"
#include "platform/web/web_keys.h"

namespace {

// The save folder, in memory; the game saves in its working directory.
constexpr char kSaveFolder[] = "/gravemire";

// The key texts the page's controls send, by the names the page uses.
constexpr std::array<std::pair<const char*, std::string_view>, 19> kPageKeyTexts{{
    {"Up", key::Up},           {"Down", key::Down},       {"Left", key::Left},           {"Right", key::Right},
    {"Home", key::Home},       {"End", key::End},         {"PgUp", key::PgUp},           {"PgDn", key::PgDn},
    {"RunUp", key::RunUp},     {"RunDown", key::RunDown}, {"RunLeft", key::RunLeft},     {"RunRight", key::RunRight},
    {"RunHome", key::RunHome}, {"RunEnd", key::RunEnd},   {"RunPgUp", key::RunPgUp},     {"RunPgDn", key::RunPgDn},
    {"Esc", key::Esc},         {"Enter", key::Enter},     {"Backspace", key::Backspace},
}};

// JavaScript from here on, which clang-format would mangle.
// clang-format off
// The page's own state, shared with the page's script and its tests:
// whether the game waits for a key, how many presents it made and when the
// first and the last ended, when the first present after a key ended, whether a
// game is under way; onChange, when set, is called whenever the game starts
// waiting for a key or has ended.
EM_JS(void, initPageState, (), {
    Module.gravemire = Module.gravemire || {};
    Object.assign(Module.gravemire, {waiting: false, waits: 0, presents: 0, presentEnd: 0, inProgress: false});
    Module.gravemire.canvas = document.getElementById('screen');
    Module.gravemire.context = Module.gravemire.canvas.getContext('2d', {alpha: false});
    // The page's own controls queue keys here, as the keyboard would: a key
    // text (its characters the bytes 0..255 the game reads) or, typed, text
    // whose characters are typed one by one. False when the key was dropped.
    const g = Module.gravemire;
    Object.assign(g, {pageKeys: [], keysAreTheGames: true, keyTexts: {}, mapView: null});
    const queue = (text, typed) => {
        if (!g.keysAreTheGames || typeof text !== 'string' || text.length === 0 || g.pageKeys.length >= 256) return false;
        for (let i = 0; !typed && i < text.length; ++i) if (text.charCodeAt(i) > 255) return false;
        g.pageKeys.push({text, typed});
        g.keyUnshown = true;
        const wake = g.wake;
        g.wake = null;
        if (wake) wake();
        return true;
    };
    g.sendKey = text => queue(text, false);
    g.sendTyped = text => queue(text, true);
});

EM_JS(void, publishKeyText, (const char* name, const char* bytes, int length), {
    let text = String();
    for (let i = 0; i < length; ++i) text += String.fromCharCode(HEAPU8[bytes + i]);
    Module.gravemire.keyTexts[UTF8ToString(name)] = text;
});

// The next key the page queued: its length, negative for typed text (then
// UTF-8); 0 when there is none or it does not fit.
EM_JS(int, takePageKey, (char* buffer, int size), {
    const next = Module.gravemire.pageKeys.shift();
    if (!next) return 0;
    if (next.typed) {
        if (lengthBytesUTF8(next.text) >= size) return 0;
        return -stringToUTF8(next.text, buffer, size);
    }
    if (next.text.length > size) return 0;
    for (let i = 0; i < next.text.length; ++i) HEAPU8[buffer + i] = next.text.charCodeAt(i) & 255;
    return next.text.length;
});

// The player's text cell on the main screen and the map view's rows from the
// top, while the game waits for a command there; row 0 when it does not.
EM_JS(void, setMapView, (int row, int column, int rows), {
    Module.gravemire.mapView = row > 0 ? {row, column, rows} : null;
});

EM_JS(void, setKeysAreTheGames, (int games), {
    Module.gravemire.keysAreTheGames = games != 0;
    if (!games) Module.gravemire.pageKeys.length = 0;
});

// The canvas pixels are the back end's buffer itself; a new view is taken
// only when the memory has grown and moved.
EM_JS(void, putPixels, (const void* rgba, int x, int y, int width, int height), {
    const g = Module.gravemire;
    if (!g.image || g.image.data.buffer !== HEAPU8.buffer || g.imageAt !== rgba) {
        g.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
        g.imageAt = rgba;
    }
    g.context.putImageData(g.image, 0, 0, x, y, width, height);
});

EM_JS(void, endPresent, (), {
    const g = Module.gravemire;
    g.presents++;
    g.presentEnd = performance.now();
    if (g.presents === 1) g.firstPresentEnd = g.presentEnd;
    if (g.keyUnshown) g.keyPresentEnd = g.presentEnd;
    g.keyUnshown = false;
});

EM_JS(void, setPageTitle, (const char* utf8), { document.title = UTF8ToString(utf8); });

EM_ASYNC_JS(void, nextKeyEvent, (), {
    const g = Module.gravemire;
    g.waiting = true;
    g.waits++;
    if (g.onChange) g.onChange();
    await new Promise(resolve => { g.wake = resolve; });
    g.waiting = false;
});

EM_JS(void, wakeGame, (), {
    Module.gravemire.keyUnshown = true;
    const wake = Module.gravemire.wake;
    Module.gravemire.wake = null;
    if (wake) wake();
});

// Only inside a key's own event may a page ask for the full screen.
EM_JS(void, toggleFullscreen, (), {
    const done = () => {};
    if (document.fullscreenElement)
        document.exitFullscreen().catch(done);
    else if (document.documentElement.requestFullscreen)
        document.documentElement.requestFullscreen().catch(done);
});

// The save folder is one in memory, filled from IndexedDB and stored there by
// save_storage.js (put before game.js by the build).
EM_ASYNC_JS(int, fillSaveFolder, (const char* path), {
    const folder = UTF8ToString(path);
    try {
        FS.mkdir(folder);
    } catch (e) {}
    return await Module.gravemireStorage.readPair(folder);
});

EM_ASYNC_JS(int, storeSaveFolder, (const char* path), {
    return await Module.gravemireStorage.storePair(UTF8ToString(path));
});

EM_ASYNC_JS(void, holdTheSiteGame, (), { await Module.gravemireStorage.holdSiteGame(); });

EM_JS(void, setInProgress, (int inProgress), { Module.gravemire.inProgress = inProgress != 0; });

// The key that ended the game may still be down, and its release (Space's) or
// its repeats would press the button at once: only a pointer, or a key pressed
// after the line is shown, starts the next game.
EM_ASYNC_JS(void, showEndedAndWait, (), {
    const ended = document.getElementById('ended');
    const again = document.getElementById('again');
    // A question of the touch controls' is moot once the game is over.
    const ask = document.getElementById('ask');
    if (ask) ask.hidden = true;
    ended.hidden = false;
    again.focus();
    const shownAt = performance.now();
    let armed = false;
    const arm = event => { if (!event.repeat && event.timeStamp >= shownAt) armed = true; };
    document.addEventListener('keydown', arm, true);
    if (Module.gravemire.onChange) Module.gravemire.onChange();
    await new Promise(resolve => {
        const press = event => {
            if (!armed && event.detail === 0) return;
            again.removeEventListener('click', press);
            resolve();
        };
        again.addEventListener('click', press);
    });
    document.removeEventListener('keydown', arm, true);
    ended.hidden = true;
    Module.gravemire.canvas.focus();
});

// The parameter's value as UTF-8 into the buffer; -1 when there is none.
EM_JS(int, readPageParameter, (const char* name, char* buffer, int size), {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return -1;
    stringToUTF8(value, buffer, size);
    return lengthBytesUTF8(value);
});

EM_JS(unsigned, randomWord, (), { return crypto.getRandomValues(new Uint32Array(1))[0]; });

// clang-format on

}  // namespace

WebBackend::WebBackend() : rgba_(static_cast<std::size_t>(kPageWidth) * kPageHeight, 0xFF000000u) {
    initPageState();
    usePageKeyMap();
    // The page's controls send these texts; the game's own table is the one source.
    for (const auto& [name, text] : kPageKeyTexts) publishKeyText(name, text.data(), static_cast<int>(text.size()));
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, &WebBackend::onKeyDown);
}

WebBackend::~WebBackend() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
}

void WebBackend::setTitle(std::string_view title) { setPageTitle(cp437ToUtf8(title).c_str()); }

std::string WebBackend::pollKey() {
    takePageKeys();
    if (keys_.empty()) return "";
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    // Whatever the key does, the main screen no longer waits for it.
    if (playerCellShown_) {
        setMapView(0, 0, 0);
        playerCellShown_ = false;
    }
    return k;
}

void WebBackend::waitForKey() {
    // The page's key editor wakes the game too, to have its map read at once.
    for (takePageKeys(); keys_.empty(); takePageKeys()) {
        nextKeyEvent();
        usePageKeyMapIfChanged();
    }
}

void WebBackend::showPlayerCell(int row, int column, int viewRows) {
    setMapView(row, column, viewRows);
    playerCellShown_ = true;
}

void WebBackend::takePageKeys() {
    char buffer[16];
    for (int length; (length = takePageKey(buffer, sizeof buffer)) != 0;) {
        if (length < 0) {
            queueKeys(typedKeys(std::string_view(buffer, static_cast<std::size_t>(-length))));
            continue;
        }
        // One key: a character, or an extended key's two bytes; anything else
        // is no key of the game's.
        const std::string_view k(buffer, static_cast<std::size_t>(length));
        const bool extended = k.size() == 2 && k[0] == '\xFF';
        if ((k.size() == 1 && k[0] != '\xFF') || extended) queueKeys(std::string(k));
    }
}

void WebBackend::sleepMs(int ms) { emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0)); }

double WebBackend::timerSeconds() { return emscripten_get_now() / 1000.0; }

void WebBackend::present(const PagePixels& shown, std::span<const PageRegion> changed) {
    for (const PageRegion& r : changed) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            const std::size_t first = static_cast<std::size_t>(y) * kPageWidth + static_cast<std::size_t>(r.x);
            for (std::size_t i = first; i < first + static_cast<std::size_t>(r.width); ++i) {
                // 0xRRGGBB to the bytes R, G, B, 255 in memory.
                const std::uint32_t p = shown[i];
                rgba_[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            }
        }
        putPixels(rgba_.data(), r.x, r.y, r.width, r.height);
    }
    endPresent();
}

void WebBackend::waitForTheSiteGame() { holdTheSiteGame(); }

bool WebBackend::openSaveFolder() {
    const bool kept = fillSaveFolder(kSaveFolder) == 1;
    if (::chdir(kSaveFolder) != 0) std::perror("gravemire: the save folder");
    return kept;
}

bool WebBackend::flushSaveFolder() { return storeSaveFolder(kSaveFolder) == 1; }

void WebBackend::setGameInProgress(bool inProgress) { setInProgress(inProgress ? 1 : 0); }

void WebBackend::waitForRestart() {
    // The next game starts with sound off, as every game does.
    audio_.playMusic(Music::None, 0);
    keysAreTheGames_ = false;
    setKeysAreTheGames(0);
    keys_.clear();
    showEndedAndWait();
    keysAreTheGames_ = true;
    setKeysAreTheGames(1);
}

std::optional<std::string> WebBackend::pageParameter(std::string_view name) {
    char buffer[64];
    const int length = readPageParameter(std::string(name).c_str(), buffer, sizeof buffer);
    if (length < 0) return std::nullopt;
    // A longer value is cut short; it is no number the game takes anyway.
    return std::string(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

std::uint32_t WebBackend::browserRandom() { return randomWord(); }

int WebBackend::onKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
    return static_cast<WebBackend*>(self)->handleKey(*event) ? EM_TRUE : EM_FALSE;
}

// True when the key is the game's: the browser then neither scrolls, moves the
// focus nor navigates for it.
bool WebBackend::handleKey(const EmscriptenKeyboardEvent& e) {
    if (!keysAreTheGames_) return false;
    WebAudio::unlock();
    usePageKeyMapIfChanged();
    const BrowserKey k{e.key,
                       e.altKey != 0,
                       e.ctrlKey != 0,
                       e.metaKey != 0,
                       e.repeat != 0,
                       e.shiftKey != 0,
                       e.location == DOM_KEY_LOCATION_NUMPAD};
    if (isFullscreenToggle(k)) {
        toggleFullscreen();
        return true;
    }
    if (isHeldFullscreenToggle(k)) return true;
    const std::string keys = translateBrowserKey(k);
    if (keys.empty()) return false;
    queueKeys(keys);
    wakeGame();
    return true;
}

void WebBackend::queueKeys(const std::string& keys) { queueKeyTexts(keys_, keys); }
