#pragma once
// The browser's keydown events to the game's key texts. Kept apart from the
// back end, which needs emscripten, so the translation is tested natively.

#include <string>
#include <string_view>

// What a keydown event tells: its key value ("a", "Q", "ArrowUp", "F5", " ")
// the modifiers held, and whether the key is on the keypad.
struct BrowserKey {
    std::string_view key;
    bool alt = false;
    bool ctrl = false;
    bool meta = false;
    bool repeat = false;
    bool shift = false;
    bool keypad = false;
};

// "" when the key is none of the game's: the browser may then do with it what
// it does. A typed character is one key; an extended key "\xFF" plus its scan code.
std::string translateBrowserKey(const BrowserKey& k);

// Alt+Enter switches full screen on and off; it is never a game key.
bool isFullscreenToggle(const BrowserKey& k);
// A held Alt+Enter: no key, no switch.
bool isHeldFullscreenToggle(const BrowserKey& k);
