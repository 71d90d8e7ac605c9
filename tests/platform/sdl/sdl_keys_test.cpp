// Key translation of the windowed back end, from hand-made SDL events.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/key_map.h"
#include "platform/key_texts.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_keys.h"

namespace {

// SDL_Event is a union, so the whole of it is zeroed, not one member. Fields a helper leaves alone
// then read as 0 instead of stack garbage, which could pass for a modifier or a repeat.
SDL_Event blank() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    return e;
}

// strncpy writes no terminator when it cuts a text short. Copying one byte less than the array
// holds leaves the last byte zero from blank(), so the text always ends.
SDL_Event textEvent(const char* utf8) {
    SDL_Event e = blank();
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// A key press as SDL reports it, with the modifiers inside the event, so no real keyboard state is
// needed. Only the keycode is filled in and the scancode stays 0, so the cases rest on sym. A
// nonzero repeat marks a key held down.
SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e = blank();
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// Window events share one type and differ in this id, so a close and a resize can be told apart
// only by it.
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

// One event and the key text it must give, where an empty text means no key at all. The view does
// not own its characters, so expected must point at text that outlives the tests, not at a
// temporary string. The name becomes part of the test's name, so it must be letters, digits or
// underscores, and unique within its group.
struct KeyCase {
    const char* name;
    SDL_Event event;
    std::string_view expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failure would dump the raw bytes of the struct, SDL event included.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// One test body serves all the groups below. Each group adds its own prefix and case names, giving
// for example Typed/SdlKeyTranslation.GivesTheGameKeyText/capital.
class SdlKeyTranslation : public testing::TestWithParam<KeyCase> {};

// What the game reads with its own keys (the default key map).
TEST_P(SdlKeyTranslation, GivesTheGameKeyText) {
    // Two steps are checked as one: the event becomes a key text, then the default key map turns
    // that into what the game reads. Keypad 8 with Num Lock off shows why both matter: it first
    // gives a keypad text of its own, and only the map makes it key::Up.
    EXPECT_EQ(KeyMap().apply(translateSdlEvent(GetParam().event)), GetParam().expected);
}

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

// F1 and F10 are a 0xFF byte followed by the character whose code is the scan code: 59 is ';' and
// 68 is 'D'. The F10 literal is split in two because D is a hex digit and would otherwise be read
// as part of the escape; ';' needs no such split. Shift leaves F12 as it is, and a held arrow
// keeps giving its key.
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

// With Num Lock on, a digit or the period gives nothing on key down, since its character arrives
// as a text event and would otherwise count twice. Enter types no text, so it is a key in either
// state. The 5 is no direction, so under the default map it gives nothing, with or without Shift.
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
                    KeyCase{"enterNumLockOn", keyDown(SDLK_KP_ENTER, KMOD_NUM), key::Enter},
                    // Shift turns Num Lock round on the keypad; a direction with it runs either way.
                    KeyCase{"shiftEightNumLockOff", keyDown(SDLK_KP_8, KMOD_LSHIFT), key::RunUp},
                    KeyCase{"shiftEightNumLockOn", keyDown(SDLK_KP_8, KMOD_LSHIFT | KMOD_NUM), key::RunUp},
                    KeyCase{"shiftNineNumLockOff", keyDown(SDLK_KP_9, KMOD_RSHIFT), key::RunPgUp},
                    KeyCase{"shiftOneNumLockOff", keyDown(SDLK_KP_1, KMOD_LSHIFT), key::RunEnd},
                    KeyCase{"shiftFiveNumLockOff", keyDown(SDLK_KP_5, KMOD_LSHIFT), ""},
                    // No direction: the digit comes as text, as in the browser.
                    KeyCase{"shiftZeroNumLockOff", keyDown(SDLK_KP_0, KMOD_LSHIFT), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Either Shift turns the eight directions into runs, on repeats too. Ctrl leaves a plain step, and
// Insert and F1 are no directions, so Shift changes nothing about them.
INSTANTIATE_TEST_SUITE_P(
    Run, SdlKeyTranslation,
    testing::Values(KeyCase{"shiftUp", keyDown(SDLK_UP, KMOD_LSHIFT), key::RunUp},
                    KeyCase{"shiftDown", keyDown(SDLK_DOWN, KMOD_RSHIFT), key::RunDown},
                    KeyCase{"shiftLeft", keyDown(SDLK_LEFT, KMOD_LSHIFT), key::RunLeft},
                    KeyCase{"shiftRight", keyDown(SDLK_RIGHT, KMOD_LSHIFT), key::RunRight},
                    KeyCase{"shiftHome", keyDown(SDLK_HOME, KMOD_LSHIFT), key::RunHome},
                    KeyCase{"shiftEnd", keyDown(SDLK_END, KMOD_LSHIFT), key::RunEnd},
                    KeyCase{"shiftPageUp", keyDown(SDLK_PAGEUP, KMOD_LSHIFT), key::RunPgUp},
                    KeyCase{"shiftPageDown", keyDown(SDLK_PAGEDOWN, KMOD_LSHIFT), key::RunPgDn},
                    KeyCase{"heldShiftUpRepeats", keyDown(SDLK_UP, KMOD_LSHIFT, 1), key::RunUp},
                    KeyCase{"ctrlUpSteps", keyDown(SDLK_UP, KMOD_LCTRL), key::Up},
                    KeyCase{"shiftInsert", keyDown(SDLK_INSERT, KMOD_LSHIFT), key::Insert},
                    KeyCase{"shiftF1", keyDown(SDLK_F1, KMOD_LSHIFT), "\xFF;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Either Ctrl with P gives the history key, and Shift does not matter. Windows reports AltGr as
// left Ctrl with right Alt, so that pair must give nothing, or typing a character with AltGr+P
// would open the history. The control character that may come along as text is dropped, so one
// press never gives two keys.
INSTANTIATE_TEST_SUITE_P(
    History, SdlKeyTranslation,
    testing::Values(KeyCase{"ctrlP", keyDown(SDLK_p, KMOD_LCTRL), key::History},
                    KeyCase{"ctrlShiftP", keyDown(SDLK_p, KMOD_RCTRL | KMOD_LSHIFT), key::History},
                    KeyCase{"altGrP", keyDown(SDLK_p, KMOD_LCTRL | KMOD_RALT), ""},
                    KeyCase{"ctrlQ", keyDown(SDLK_q, KMOD_LCTRL), ""},
                    KeyCase{"pAlone", keyDown(SDLK_p), ""},
                    KeyCase{"controlTextDropped", textEvent("\x10"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Quitting and closing the window both arrive as key::Close, so the game has one key to handle.
// Enter with Alt gives no key because it switches fullscreen. That holds for repeats as well:
// isFullscreenToggle turns those down, and they must not reach the game as Enter instead.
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

// The keypad with Num Lock off gives keys of its own, which a key map can bind apart from the cursor block.
TEST(SdlKeypad, KeysOfTheirOwn) {
    // No KeyMap is applied here, so these are the texts a map gets to see.
    EXPECT_EQ(translateSdlEvent(keyDown(SDLK_KP_8)), keypadKeyText('8'));
    EXPECT_EQ(translateSdlEvent(keyDown(SDLK_KP_5)), keypadKeyText('5'));
    EXPECT_EQ(translateSdlEvent(keyDown(SDLK_KP_PERIOD)), keypadKeyText('.'));
    // If the translation gave key::Up itself, a map could no longer tell keypad 8 from the arrow.
    EXPECT_NE(translateSdlEvent(keyDown(SDLK_KP_8)), key::Up);
}

// Shift with the keypad while Num Lock is off also types its digit, which must not stop the run it starts.
TEST(SdlKeypad, ShiftedDigitTypedAlongIsNamed) {
    // The result is the character that will also arrive as text, or 0 when none is to be expected.
    // A caller can then tell that digit from a key the player meant to type.
    EXPECT_EQ(textTypedWith(keyDown(SDLK_KP_8, KMOD_LSHIFT)), '8');
    EXPECT_EQ(textTypedWith(keyDown(SDLK_KP_3, KMOD_RSHIFT)), '3');
    EXPECT_EQ(textTypedWith(keyDown(SDLK_KP_PERIOD, KMOD_LSHIFT)), 0);  // no direction: the '.' is the key
    EXPECT_EQ(textTypedWith(keyDown(SDLK_KP_5, KMOD_LSHIFT)), 0);
    // With Num Lock on, Shift and keypad 8 still run, but no digit is named.
    EXPECT_EQ(textTypedWith(keyDown(SDLK_KP_8, KMOD_LSHIFT | KMOD_NUM)), 0);
    EXPECT_EQ(textTypedWith(keyDown(SDLK_KP_8)), 0);
    EXPECT_EQ(textTypedWith(keyDown(SDLK_UP, KMOD_LSHIFT)), 0);
    EXPECT_EQ(textTypedWith(textEvent("8")), 0);
}

TEST(SdlFullscreenToggle, OnlyAltEnterPressedOnce) {
    // Three things must hold together: Alt on either side, either Enter key, and a first press.
    // Each refusal below breaks one of them: a repeat, no modifier, Ctrl in place of Alt, and F11
    // in place of Enter.
    EXPECT_TRUE(isFullscreenToggle(keyDown(SDLK_RETURN, KMOD_LALT)));
    EXPECT_TRUE(isFullscreenToggle(keyDown(SDLK_KP_ENTER, KMOD_RALT)));
    EXPECT_FALSE(isFullscreenToggle(keyDown(SDLK_RETURN, KMOD_LALT, 1)));  // held: no flicker
    EXPECT_FALSE(isFullscreenToggle(keyDown(SDLK_RETURN)));
    EXPECT_FALSE(isFullscreenToggle(keyDown(SDLK_RETURN, KMOD_LCTRL)));
    EXPECT_FALSE(isFullscreenToggle(keyDown(SDLK_F11, KMOD_LALT)));
}

}  // namespace
