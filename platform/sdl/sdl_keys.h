#pragma once
// SDL events to the game's key texts. Kept apart from the back end so the
// translation can be tested from hand-made events without a window.

#include <SDL.h>

#include <string>

// "" when the event is no key for the game. Typed text may give several
// characters at once; each byte is then one key. An extended key is "\xFF" plus
// its scan-code character and never appears inside typed text.
std::string translateSdlEvent(const SDL_Event& e);

// Shift with a direction of the keypad while Num Lock is off also types the
// key's digit, in a text event right after this one, which is no key then (the
// key runs): that character, or 0.
char textTypedWith(const SDL_Event& e);

// Alt+Enter switches between window and desktop fullscreen; it is never a game key.
bool isFullscreenToggle(const SDL_Event& e);
