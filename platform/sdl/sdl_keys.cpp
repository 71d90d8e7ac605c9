#include "platform/sdl/sdl_keys.h"

#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace {

bool isEnter(SDL_Keycode sym) { return sym == SDLK_RETURN || sym == SDLK_KP_ENTER; }

bool isAltEnter(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && isEnter(e.key.keysym.sym) && (e.key.keysym.mod & KMOD_ALT) != 0;
}

// Keys that never produce text, whatever the lock keys say.
std::string fromKeycode(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE: return std::string(key::Esc);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return std::string(key::Enter);
        case SDLK_BACKSPACE: return std::string(key::Backspace);
        case SDLK_TAB: return "\t";
        case SDLK_HOME: return std::string(key::Home);
        case SDLK_UP: return std::string(key::Up);
        case SDLK_PAGEUP: return std::string(key::PgUp);
        case SDLK_LEFT: return std::string(key::Left);
        case SDLK_RIGHT: return std::string(key::Right);
        case SDLK_END: return std::string(key::End);
        case SDLK_DOWN: return std::string(key::Down);
        case SDLK_PAGEDOWN: return std::string(key::PgDn);
        case SDLK_INSERT: return std::string(key::Insert);
        case SDLK_DELETE: return std::string(key::Delete);
        case SDLK_F11: return std::string(key::F11);
        case SDLK_F12: return std::string(key::F12);
        default: break;
    }
    // SDL numbers F1..F12 consecutively.
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return key::function(1 + static_cast<int>(sym - SDLK_F1));
    return "";
}

// The keypad doubles as the cursor block while Num Lock is off; with it on the
// digits come as text instead.
std::string fromKeypad(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_KP_7: return fromKeycode(SDLK_HOME);
        case SDLK_KP_8: return fromKeycode(SDLK_UP);
        case SDLK_KP_9: return fromKeycode(SDLK_PAGEUP);
        case SDLK_KP_4: return fromKeycode(SDLK_LEFT);
        case SDLK_KP_6: return fromKeycode(SDLK_RIGHT);
        case SDLK_KP_1: return fromKeycode(SDLK_END);
        case SDLK_KP_2: return fromKeycode(SDLK_DOWN);
        case SDLK_KP_3: return fromKeycode(SDLK_PAGEDOWN);
        case SDLK_KP_0: return fromKeycode(SDLK_INSERT);
        case SDLK_KP_PERIOD: return fromKeycode(SDLK_DELETE);
        default: return "";
    }
}

std::string fromText(const char (&text)[SDL_TEXTINPUTEVENT_TEXT_SIZE]) {
    // A hand-made or truncated event need not be NUL-terminated.
    const std::string_view utf8(text, strnlen(text, sizeof text));
    std::string keys;
    for (const char c : utf8ToCp437(utf8)) {
        const auto byte = static_cast<unsigned char>(c);
        // Glyphs below 0x20 would read as Enter, Esc or Backspace; typing them is no key.
        if (byte < 0x20) continue;
        // 0xFF (no-break space) would read as the start of an extended key.
        keys += byte == 0xFF ? ' ' : c;
    }
    return keys;
}

}  // namespace

bool isFullscreenToggle(const SDL_Event& e) {
    // A held Alt+Enter must not flicker between the two.
    return isAltEnter(e) && e.key.repeat == 0;
}

std::string translateSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: return std::string(key::Close);
        case SDL_WINDOWEVENT: return e.window.event == SDL_WINDOWEVENT_CLOSE ? std::string(key::Close) : std::string();
        case SDL_TEXTINPUT: return fromText(e.text.text);
        case SDL_KEYDOWN: {
            if (isAltEnter(e)) return "";
            const SDL_Keysym& k = e.key.keysym;
            if (std::string keys = fromKeycode(k.sym); !keys.empty()) return keys;
            if ((k.mod & KMOD_NUM) == 0) return fromKeypad(k.sym);
            return "";
        }
        default: return "";
    }
}
