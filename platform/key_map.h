#pragma once
// The player's key map: which key the game reads for a key pressed, read from
// lines "KEY = KEYTEXT" (keys.conf on the desktop, the page's storage in the
// browser). It is applied where the game takes a key from the back end (see
// screen.h), so every back end has it; scripted runs and tests play without one.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct KeyMapWarning {
    int line;  // 1-based
    std::string what;
};

class KeyMap {
public:
    // The game's own keys: every key stands for itself, and the keypad's keys
    // (Num Lock off) for the cursor block's.
    KeyMap() = default;

    // The text of a key map file. A line that does not parse, or binds a key
    // bound before, is left out and named in the warnings; the rest applies.
    static KeyMap parse(std::string_view text, std::vector<KeyMapWarning>& warnings);

    // The key the game reads for a key pressed; "" when it reads none (the
    // keypad's 5 unless bound). Where the game reads text (a name, a letter
    // that chooses an item or an answer) a character stands for itself and only
    // the keys that type nothing are mapped.
    std::string apply(std::string_view keyText, bool asTyped = false) const;

    bool empty() const { return bindings_.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> bindings_;  // the key pressed, the key read
};

// Every key read from now on goes through this map (see screen.h).
void useKeyMap(KeyMap map);

// "line 3: unknown key "Foo"", as the warnings are shown.
std::string describe(const KeyMapWarning& warning);
// At most this many warnings are shown, then how many more there were.
inline constexpr std::size_t kWarningsShown = 20;

// A key's text by its name in a key map ("Home", "F2", "KP7", "Space", "y"), or
// "" for no key. `asKeyText` leaves out the keypad, whose keys only are pressed.
std::string keyOfName(std::string_view name, bool asKeyText);

// The file the game writes where there is none: every line commented out,
// with a layout for keyboards without a keypad.
std::string_view keyMapExample();

// Text longer than this is read only this far: a key map is a few lines.
inline constexpr std::size_t kLongestKeyMap = 64 * 1024;
