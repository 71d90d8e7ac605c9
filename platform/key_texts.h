#pragma once
// The keyboard's keys as the game reads them, for every back end with a real
// keyboard: each back end names the key its system reports, and this table
// gives the key text, so that a key reads the same in every window.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

// Keys that never produce text, whatever the lock keys say.
enum class NamedKey {
    Escape,
    Enter,
    Backspace,
    Tab,
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

std::string namedKeyText(NamedKey k);

// The function key F1..F12 by its number, or none.
std::optional<NamedKey> functionKey(int number);

// The keypad doubles as the cursor block while Num Lock is off: the key of the
// cursor block that keypad key '0'..'9' or '.' stands for then, or none (the 5).
std::optional<NamedKey> keypadCursorKey(char keypadKey);

// The keypad's keys while Num Lock is off, each a key of its own for the key
// map ('0'..'9' or '.'), which by default turns them into the cursor block's
// keys: "\xFF" plus a code that no other key uses.
std::string keypadKeyText(char keypadKey);
// The keypad key ('0'..'9' or '.') whose text this is, or 0.
char keypadKeyOf(std::string_view keyText);

// One character of UTF-8 (by the length its first byte gives).
bool isOneCharacter(std::string_view utf8);

// Typed text, in UTF-8, as the keys of its characters: each a CP437 byte. A
// character that could read as Enter, Esc, Backspace or the start of an
// extended key is never typed: glyphs below 0x20 are dropped, and 0xFF (the
// no-break space) becomes a space.
std::string typedKeys(std::string_view utf8);

// What a terminal sends for a key, as the key text the window gives for it;
// "" for anything the game does not read.
//
// A control byte: Enter (CR or LF), Backspace (DEL or BS), Tab, Esc, Ctrl+C
// (which stands for the window's close button) and Ctrl+P (the message history).
std::string terminalControlKey(unsigned char byte);
// An escape sequence without its ESC: a CSI ("[", parameters, a final byte) or
// an SS3 ("O", a final byte). Shift with a direction gives its run key; other
// modifiers are ignored, as the window ignores them. The keypad in application
// mode is the cursor block, as the window's keypad is with Num Lock off.
std::string terminalSequenceKey(std::string_view sequence);

// Puts what a back end translated on its key queue: an extended key's two bytes
// as one key, typed text a key per character (typed text never holds 0xFF, so
// the two cannot be mistaken). A game that stops reading keys must not make the
// queue grow without end: past 256 keys the rest are dropped.
void queueKeyTexts(std::deque<std::string>& queue, std::string_view keys);
