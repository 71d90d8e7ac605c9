#pragma once
// Windows' keyboard messages to the game's key texts. Kept apart from the back
// end and free of windows.h, so the translation is tested without Windows.

#include <cstdint>
#include <string>

// What a WM_KEYDOWN (or WM_SYSKEYDOWN) tells: the virtual key and the modifiers held.
struct Win32KeyDown {
    unsigned virtualKey = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool repeat = false;  // the key was already down: auto-repeat
};

// The key text of a key that makes no text of its own (the cursor block and
// the keypad as it, F1..F12, Esc, Enter, Backspace, Tab), Shift+direction as
// the run key and Ctrl+P as the history key; "" for every other key, whose
// text comes as WM_CHAR, and for Alt+Enter and Alt+F4, which are the window's.
std::string translateKeyDown(const Win32KeyDown& k);

// Alt+Enter switches full screen on and off, once per press; it is never a game key.
bool isFullscreenToggle(const Win32KeyDown& k);

// Gathers the UTF-16 units of WM_CHAR into the keys of whole characters (a
// character beyond the first plane comes as two units).
class Win32TypedText {
public:
    std::string add(std::uint16_t unit);

private:
    std::uint16_t highSurrogate_ = 0;
};
