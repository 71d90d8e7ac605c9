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
constexpr std::array<std::pair<const char*, std::string_view>, 20> kPageKeyTexts{{
    {"Up", key::Up},           {"Down", key::Down},       {"Left", key::Left},           {"Right", key::Right},
    {"Home", key::Home},       {"End", key::End},         {"PgUp", key::PgUp},           {"PgDn", key::PgDn},
    {"RunUp", key::RunUp},     {"RunDown", key::RunDown}, {"RunLeft", key::RunLeft},     {"RunRight", key::RunRight},
    {"RunHome", key::RunHome}, {"RunEnd", key::RunEnd},   {"RunPgUp", key::RunPgUp},     {"RunPgDn", key::RunPgDn},
    {"Esc", key::Esc},         {"Enter", key::Enter},     {"Backspace", key::Backspace}, {"History", key::History},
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

// Waits for the next key, or at most ms milliseconds (when ms >= 0). A wait
// that goes on one that ended with no key (sameWait) is the same wait to the page.
EM_ASYNC_JS(void, nextKeyEvent, (int ms, int sameWait), {
    const g = Module.gravemire;
    g.waiting = true;
    if (!sameWait) g.waits++;
    if (g.onChange) g.onChange();
    let timer = null;
    await new Promise(resolve => {
        g.wake = resolve;
        if (ms >= 0) timer = setTimeout(resolve, ms);
    });
    if (timer !== null) clearTimeout(timer);
    g.wake = null;
    g.waiting = false;
});

EM_JS(int, replayRequested, (), { return Module.gravemireReplays && Module.gravemireReplays.pending() ? 1 : 0; });

// A field of the recording asked for (0 its bytes, 1 its name, 2 the sentence
// that says why there is none) copied into the buffer as far as it fits; its
// whole length, or -1 when nothing is asked for.
EM_JS(int, replayRequestField, (int which, char* buffer, int size), {
    const r = Module.gravemireReplays && Module.gravemireReplays.pending();
    if (!r) return -1;
    if (which === 0) {
        const bytes = r.bytes || new Uint8Array(0);
        HEAPU8.set(bytes.subarray(0, Math.min(bytes.length, size)), buffer);
        return bytes.length;
    }
    const text = (which === 1 ? r.name : r.error) || "";
    if (size > 0) stringToUTF8(text, buffer, size);
    return lengthBytesUTF8(text);
});

EM_JS(void, dropReplayRequest, (), { Module.gravemireReplays.taken(); });

EM_JS(void, showReplayState, (const char* utf8), {
    if (Module.gravemireReplays) Module.gravemireReplays.showState(UTF8ToString(utf8));
});

// CompressionStream's raw deflate of the bytes; their length, or -1 where the
// browser has none. The output waits in Module.gravemire.deflated.
EM_ASYNC_JS(int, deflateBytes, (const char* data, int size), {
    const input = HEAPU8.slice(data, data + size);
    try {
        const stream = new Blob([input]).stream().pipeThrough(new CompressionStream("deflate-raw"));
        Module.gravemire.deflated = new Uint8Array(await new Response(stream).arrayBuffer());
        return Module.gravemire.deflated.length;
    } catch (e) {
        console.warn("gravemire: this browser cannot compress a recording; it is kept as it is:", e);
        return -1;
    }
});

EM_JS(void, takeDeflated, (char* buffer), {
    HEAPU8.set(Module.gravemire.deflated, buffer);
    Module.gravemire.deflated = null;
});

EM_JS(void, storeFolderFile, (const char* folder, const char* name), {
    Module.gravemireStorage.storeFile(UTF8ToString(folder), UTF8ToString(name));
});

EM_JS(void, clearListedGames, (), { Module.gravemireReplays.listed = []; });

EM_JS(void, listGame, (const char* text, const char* file), {
    Module.gravemireReplays.listed.push({text: UTF8ToString(text), file: UTF8ToString(file)});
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
// after the line is shown, starts the next game. 1 when the page asked for a
// replay instead (Watch again, a Watch link, a dropped file).
EM_ASYNC_JS(int, showEndedAndWait, (const char* headline, const char* path, const char* sentence, int replayed), {
    const ended = document.getElementById('ended');
    const again = document.getElementById('again');
    // A question of the touch controls' is moot once the game is over.
    const ask = document.getElementById('ask');
    if (ask) ask.hidden = true;
    const replays = Module.gravemireReplays;
    replays.showEnded(UTF8ToString(headline), UTF8ToString(path), UTF8ToString(sentence), replayed !== 0);
    ended.hidden = false;
    again.focus();
    const shownAt = performance.now();
    let armed = false;
    const arm = event => { if (!event.repeat && event.timeStamp >= shownAt) armed = true; };
    document.addEventListener('keydown', arm, true);
    if (Module.gravemire.onChange) Module.gravemire.onChange();
    const choice = await new Promise(resolve => {
        const press = event => {
            if (!armed && event.detail === 0) return;
            done(0);
        };
        const done = chosen => {
            again.removeEventListener('click', press);
            replays.onRequest = null;
            resolve(chosen);
        };
        again.addEventListener('click', press);
        replays.onRequest = () => done(1);
        if (replays.pending()) done(1);
    });
    document.removeEventListener('keydown', arm, true);
    ended.hidden = true;
    replays.hideEnded();
    Module.gravemire.canvas.focus();
    return choice;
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
    const std::string f1 = key::function(1);
    publishKeyText("F1", f1.data(), static_cast<int>(f1.size()));
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, &WebBackend::onKeyDown);
}

WebBackend::~WebBackend() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
}

void WebBackend::setTitle(std::string_view title) {
    const std::string text = cp437ToUtf8(title);
    setPageTitle(text.c_str());
    // The viewer tells its state in the title; the page shows it on a line of its own too.
    constexpr std::string_view kGameTitle = "Gravemire 1.0 - ";
    if (replayShown_) showReplayState(text.starts_with(kGameTitle) ? text.c_str() + kGameTitle.size() : "");
}

std::string WebBackend::pollKey() {
    // A replay run to its end looks at the keys often but waits for none: the
    // page is given a moment now and then to take the viewer's keys and paint.
    if (replayShown_ && emscripten_get_now() - lastYield_ > 100) {
        emscripten_sleep(0);
        lastYield_ = emscripten_get_now();
    }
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
        giveWayToReplay();
        nextKeyEvent(-1, sameWait_ ? 1 : 0);
        sameWait_ = false;
        lastYield_ = emscripten_get_now();
        usePageKeyMapIfChanged();
    }
    sameWait_ = false;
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

void WebBackend::sleepMs(int ms) {
    emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
    lastYield_ = emscripten_get_now();
}

bool WebBackend::waitForKeyFor(int ms) {
    takePageKeys();
    if (keys_.empty()) {
        giveWayToReplay();
        nextKeyEvent(ms > 0 ? ms : 0, sameWait_ ? 1 : 0);
        lastYield_ = emscripten_get_now();
        usePageKeyMapIfChanged();
        giveWayToReplay();
        takePageKeys();
    }
    sameWait_ = keys_.empty();
    return !keys_.empty();
}

void WebBackend::giveWayToReplay() {
    if (!gameInProgress_ && keysAreTheGames_ && replayRequested() != 0) throw PageAsksForReplay{};
}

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

void WebBackend::setGameInProgress(bool inProgress) {
    gameInProgress_ = inProgress;
    setInProgress(inProgress ? 1 : 0);
}

bool WebBackend::waitForRestart(const EndedLine& line) {
    // The next game starts with sound off, as every game does.
    audio_.playMusic(Music::None, 0);
    keysAreTheGames_ = false;
    setKeysAreTheGames(0);
    keys_.clear();
    clearListedGames();
    for (const auto& [text, file] : line.games) listGame(text.c_str(), file.c_str());
    const bool replay = showEndedAndWait(line.headline.c_str(), line.recordingPath.c_str(), line.sentence.c_str(),
                                         line.replayed ? 1 : 0) == 1;
    keysAreTheGames_ = true;
    setKeysAreTheGames(1);
    return replay;
}

std::optional<PageRecording> WebBackend::takeRequestedReplay() {
    const auto field = [](int which) {
        std::string value(static_cast<std::size_t>(std::max(replayRequestField(which, nullptr, 0), 0)) + 1, '\0');
        const int length = replayRequestField(which, value.data(), static_cast<int>(value.size()));
        value.resize(static_cast<std::size_t>(std::max(length, 0)));
        return value;
    };
    if (replayRequestField(1, nullptr, 0) < 0) return std::nullopt;
    PageRecording r{field(0), field(1), field(2)};
    dropReplayRequest();
    return r;
}

void WebBackend::setReplayShown(bool shown) {
    replayShown_ = shown;
    if (!shown) showReplayState("");
}

std::optional<std::string> WebBackend::deflateInPage(std::string_view bytes) {
    const int length = deflateBytes(bytes.data(), static_cast<int>(bytes.size()));
    if (length < 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    takeDeflated(out.data());
    return out;
}

void WebBackend::keepFile(const std::string& name) { storeFolderFile(kSaveFolder, name.c_str()); }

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
