#include "platform/sdl/sdl_keys.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "platform/key_texts.h"
#include "platform/screen.h"

namespace {

bool isEnter(SDL_Keycode sym) { return sym == SDLK_RETURN || sym == SDLK_KP_ENTER; }

bool isAltEnter(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && isEnter(e.key.keysym.sym) && (e.key.keysym.mod & KMOD_ALT) != 0;
}

std::optional<NamedKey> namedKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE: return NamedKey::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return NamedKey::Enter;
        case SDLK_BACKSPACE: return NamedKey::Backspace;
        case SDLK_TAB: return NamedKey::Tab;
        case SDLK_HOME: return NamedKey::Home;
        case SDLK_UP: return NamedKey::Up;
        case SDLK_PAGEUP: return NamedKey::PageUp;
        case SDLK_LEFT: return NamedKey::Left;
        case SDLK_RIGHT: return NamedKey::Right;
        case SDLK_END: return NamedKey::End;
        case SDLK_DOWN: return NamedKey::Down;
        case SDLK_PAGEDOWN: return NamedKey::PageDown;
        case SDLK_INSERT: return NamedKey::Insert;
        case SDLK_DELETE: return NamedKey::Delete;
        case SDLK_F11: return NamedKey::F11;
        case SDLK_F12: return NamedKey::F12;
        default: break;
    }
    // SDL numbers F1..F10 consecutively.
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return functionKey(1 + static_cast<int>(sym - SDLK_F1));
    return std::nullopt;
}

// The keypad key by what it is labelled, or 0.
char keypadLabel(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_KP_0: return '0';
        case SDLK_KP_1: return '1';
        case SDLK_KP_2: return '2';
        case SDLK_KP_3: return '3';
        case SDLK_KP_4: return '4';
        case SDLK_KP_5: return '5';
        case SDLK_KP_6: return '6';
        case SDLK_KP_7: return '7';
        case SDLK_KP_8: return '8';
        case SDLK_KP_9: return '9';
        case SDLK_KP_PERIOD: return '.';
        default: return 0;
    }
}

bool isShift(const SDL_Keysym& k) { return (k.mod & KMOD_SHIFT) != 0; }

// Ctrl with Alt is AltGr on some systems, which types.
bool isCtrlOnly(const SDL_Keysym& k) { return (k.mod & KMOD_CTRL) != 0 && (k.mod & (KMOD_ALT | KMOD_GUI)) == 0; }

// Shift with a direction runs, and Shift makes no other key differ from the key alone.
std::string withShift(const SDL_Keysym& k, std::string keyText) {
    if (!isShift(k)) return keyText;
    const std::string_view run = key::runKeyOf(keyText);
    return run.empty() ? keyText : std::string(run);
}

// The run a keypad key's direction gives with Shift, or "".
std::string_view keypadRun(char label) {
    const std::optional<NamedKey> cursor = keypadCursorKey(label);
    return cursor ? key::runKeyOf(namedKeyText(*cursor)) : std::string_view();
}

std::string keypadKey(const SDL_Keysym& k, char label) {
    // Shift turns Num Lock round for the keypad: with it on, Shift gives the
    // cursor block, and with it off the digits; either way a direction runs.
    if (isShift(k))
        if (const std::string_view run = keypadRun(label); !run.empty()) return std::string(run);
    // With Num Lock on, or off with Shift, the digits come as text instead.
    if ((k.mod & KMOD_NUM) != 0 || isShift(k)) return "";
    return keypadKeyText(label);
}

std::string fromText(const char (&text)[SDL_TEXTINPUTEVENT_TEXT_SIZE]) {
    // A hand-made or truncated event need not be NUL-terminated.
    return typedKeys(std::string_view(text, strnlen(text, sizeof text)));
}

}  // namespace

bool isFullscreenToggle(const SDL_Event& e) {
    // A held Alt+Enter must not flicker between the two.
    return isAltEnter(e) && e.key.repeat == 0;
}

char textTypedWith(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN) return 0;
    const SDL_Keysym& k = e.key.keysym;
    if (!isShift(k) || (k.mod & KMOD_NUM) != 0) return 0;
    const char label = keypadLabel(k.sym);
    return label != 0 && !keypadRun(label).empty() ? label : 0;
}

std::string translateSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: return std::string(key::Close);
        case SDL_WINDOWEVENT: return e.window.event == SDL_WINDOWEVENT_CLOSE ? std::string(key::Close) : std::string();
        case SDL_TEXTINPUT: return fromText(e.text.text);
        case SDL_KEYDOWN: {
            if (isAltEnter(e)) return "";
            const SDL_Keysym& k = e.key.keysym;
            if (const std::optional<NamedKey> named = namedKey(k.sym)) return withShift(k, namedKeyText(*named));
            if (const char label = keypadLabel(k.sym); label != 0) return keypadKey(k, label);
            if (k.sym == SDLK_p && isCtrlOnly(k)) return std::string(key::History);
            return "";
        }
        default: return "";
    }
}
