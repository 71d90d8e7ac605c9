// Key translation of the windowed back end, from hand-made SDL events.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/screen.h"
#include "platform/sdl/sdl_keys.h"

namespace {

SDL_Event blank() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    return e;
}

SDL_Event textEvent(const char* utf8) {
    SDL_Event e = blank();
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e = blank();
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e = blank();
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event quitEvent() {
    SDL_Event e = blank();
    e.type = SDL_QUIT;
    return e;
}

struct KeyCase {
    const char* name;
    SDL_Event event;
    std::string_view expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SdlKeyTranslation : public testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyTranslation, GivesTheGameKeyText) { EXPECT_EQ(translateSdlEvent(GetParam().event), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Typed, SdlKeyTranslation,
    testing::Values(KeyCase{"capital", textEvent("Q"), "Q"},
                    KeyCase{"less", textEvent("<"), "<"},
                    KeyCase{"question", textEvent("?"), "?"},
                    KeyCase{"plus", textEvent("+"), "+"},
                    KeyCase{"accented", textEvent("\xC3\xA9"), "\x82"},
                    KeyCase{"several", textEvent("ab"), "ab"},
                    // Text must never look like Enter or an extended key.
                    KeyCase{"controlDropped", textEvent("a\rb"), "ab"},
                    KeyCase{"noBreakSpace", textEvent("\xC2\xA0H"), " H"},
                    KeyCase{"letterKeyDown", keyDown(SDLK_q), ""},
                    KeyCase{"shiftedLetterKeyDown", keyDown(SDLK_q, KMOD_LSHIFT), ""},
                    KeyCase{"spaceKeyDown", keyDown(SDLK_SPACE), ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Extended, SdlKeyTranslation,
    testing::Values(KeyCase{"up", keyDown(SDLK_UP), key::Up},
                    KeyCase{"down", keyDown(SDLK_DOWN), key::Down},
                    KeyCase{"left", keyDown(SDLK_LEFT), key::Left},
                    KeyCase{"right", keyDown(SDLK_RIGHT), key::Right},
                    KeyCase{"home", keyDown(SDLK_HOME), key::Home},
                    KeyCase{"end", keyDown(SDLK_END), key::End},
                    KeyCase{"pageUp", keyDown(SDLK_PAGEUP), key::PgUp},
                    KeyCase{"pageDown", keyDown(SDLK_PAGEDOWN), key::PgDn},
                    KeyCase{"insert", keyDown(SDLK_INSERT), key::Insert},
                    KeyCase{"delete", keyDown(SDLK_DELETE), key::Delete},
                    KeyCase{"f1", keyDown(SDLK_F1), "\xFF;"},  // scan code 59
                    KeyCase{"f10", keyDown(SDLK_F10), "\xFF" "D"},  // scan code 68
                    KeyCase{"f11", keyDown(SDLK_F11), key::F11},
                    KeyCase{"f12", keyDown(SDLK_F12), key::F12},
                    KeyCase{"shiftedF12", keyDown(SDLK_F12, KMOD_LSHIFT), key::F12},
                    KeyCase{"heldArrowRepeats", keyDown(SDLK_UP, KMOD_NONE, 1), key::Up}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Keypad, SdlKeyTranslation,
    testing::Values(KeyCase{"eightNumLockOff", keyDown(SDLK_KP_8), key::Up},
                    KeyCase{"eightNumLockOn", keyDown(SDLK_KP_8, KMOD_NUM), ""},
                    KeyCase{"sevenNumLockOff", keyDown(SDLK_KP_7), key::Home},
                    KeyCase{"threeNumLockOff", keyDown(SDLK_KP_3), key::PgDn},
                    KeyCase{"zeroNumLockOff", keyDown(SDLK_KP_0), key::Insert},
                    KeyCase{"periodNumLockOff", keyDown(SDLK_KP_PERIOD), key::Delete},
                    KeyCase{"periodNumLockOn", keyDown(SDLK_KP_PERIOD, KMOD_NUM), ""},
                    KeyCase{"fiveNumLockOff", keyDown(SDLK_KP_5), ""},
                    KeyCase{"enterNumLockOn", keyDown(SDLK_KP_ENTER, KMOD_NUM), key::Enter}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Control, SdlKeyTranslation,
    testing::Values(KeyCase{"enter", keyDown(SDLK_RETURN), key::Enter},
                    KeyCase{"keypadEnter", keyDown(SDLK_KP_ENTER), key::Enter},
                    KeyCase{"escape", keyDown(SDLK_ESCAPE), key::Esc},
                    KeyCase{"backspace", keyDown(SDLK_BACKSPACE), key::Backspace},
                    KeyCase{"tab", keyDown(SDLK_TAB), "\t"},
                    KeyCase{"quit", quitEvent(), key::Close},
                    KeyCase{"windowClose", windowEvent(SDL_WINDOWEVENT_CLOSE), key::Close},
                    KeyCase{"windowResize", windowEvent(SDL_WINDOWEVENT_RESIZED), ""},
                    KeyCase{"altEnter", keyDown(SDLK_RETURN, KMOD_LALT), ""},
                    KeyCase{"heldAltEnter", keyDown(SDLK_RETURN, KMOD_RALT, 1), ""},
                    KeyCase{"altKeypadEnter", keyDown(SDLK_KP_ENTER, KMOD_LALT), ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(SdlFullscreenToggle, OnlyAltEnterPressedOnce) {
    EXPECT_TRUE(isFullscreenToggle(keyDown(SDLK_RETURN, KMOD_LALT)));
    EXPECT_TRUE(isFullscreenToggle(keyDown(SDLK_KP_ENTER, KMOD_RALT)));
    EXPECT_FALSE(isFullscreenToggle(keyDown(SDLK_RETURN, KMOD_LALT, 1)));  // held: no flicker
    EXPECT_FALSE(isFullscreenToggle(keyDown(SDLK_RETURN)));
    EXPECT_FALSE(isFullscreenToggle(keyDown(SDLK_RETURN, KMOD_LCTRL)));
    EXPECT_FALSE(isFullscreenToggle(keyDown(SDLK_F11, KMOD_LALT)));
}

}  // namespace
