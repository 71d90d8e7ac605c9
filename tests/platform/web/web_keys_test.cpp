// Key translation of the browser back end, from the values keydown events carry,
// and its agreement with the windowed back end key for key.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/key_map.h"
#include "platform/key_texts.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/web/web_keys.h"

namespace {

// Feeds descriptions of browser keydown events to translateBrowserKey and compares the game key
// text that comes out. The tables of cases all run through one parameterised test, which passes
// the translation through a default KeyMap before comparing, so an empty expected text means the
// game gets no key. The full-screen chord has its own predicates and its own test. The last test
// leaves the key map out and holds the raw translation against translateSdlEvent for the same
// physical key or typed character, so a change to either translation has to be matched in the
// other.
struct BrowserKeyCase {
    // Becomes the last part of the test's name, so it must be unique within its table and use only
    // letters, digits and underscores. Two tables may share one, as "enter" does in Named and
    // Keypad.
    const char* name;
    BrowserKey key;
    // The text after the default key map, not what translateBrowserKey itself returns; the two
    // differ for the keypad's five.
    std::string_view expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrowserKeyCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BrowserKeyCase& c, std::ostream* os) { *os << c.name; }

class BrowserKeyTranslation : public testing::TestWithParam<BrowserKeyCase> {};

// What the game reads with its own keys (the default key map).
TEST_P(BrowserKeyTranslation, GivesTheGameKeyText) {
    // A fresh KeyMap for each case, so no case depends on bindings left by another.
    EXPECT_EQ(KeyMap().apply(translateBrowserKey(GetParam().key)), GetParam().expected);
}

// The flags after the key are positional: Alt, Ctrl, Meta, held down, Shift, keypad. Flags left
// out at the end take their defaults, so a new member of BrowserKey belongs at the end or every
// initialiser here shifts. The key is a view, which is fine for the string literals passed in.
BrowserKey alt(std::string_view k) { return {k, true, false, false, false}; }
BrowserKey ctrl(std::string_view k) { return {k, false, true, false, false}; }
BrowserKey held(std::string_view k) { return {k, false, false, false, true}; }
BrowserKey shift(std::string_view k) { return {k, false, false, false, false, true}; }
// The key is named as the browser reports it, which already reflects Num Lock: the same physical
// key arrives as "8" or as "ArrowUp".
BrowserKey keypad(std::string_view k, bool shifted = false) { return {k, false, false, false, false, shifted, true}; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Typed, BrowserKeyTranslation,
    testing::Values(BrowserKeyCase{"capital", {"Q"}, "Q"},
                    BrowserKeyCase{"small", {"q"}, "q"},
                    BrowserKeyCase{"less", {"<"}, "<"},
                    BrowserKeyCase{"space", {" "}, " "},
                    BrowserKeyCase{"accented", {"\xC3\xA9"}, "\x82"},
                    BrowserKeyCase{"noBreakSpace", {"\xC2\xA0"}, " "},
                    BrowserKeyCase{"noGlyph", {"\xE2\x82\xAC"}, ""},  // the euro sign
                    BrowserKeyCase{"keypadDigitNumLockOn", {"8"}, "8"},
                    BrowserKeyCase{"altGr", {"@", true, true, false, false}, "@"},
                    BrowserKeyCase{"heldLetter", held("j"), "j"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the browser and the desktop keep for themselves stays theirs.
INSTANTIATE_TEST_SUITE_P(
    NotTheGames, BrowserKeyTranslation,
    testing::Values(BrowserKeyCase{"ctrlLetter", ctrl("r"), ""},
                    BrowserKeyCase{"metaLetter", {"c", false, false, true, false}, ""},
                    BrowserKeyCase{"shift", {"Shift"}, ""},
                    BrowserKeyCase{"keypadFiveNumLockOff", {"Clear"}, ""},
                    BrowserKeyCase{"unidentified", {"Unidentified"}, ""},
                    BrowserKeyCase{"f13", {"F13"}, ""},
                    BrowserKeyCase{"f0", {"F0"}, ""},
                    BrowserKeyCase{"f01", {"F01"}, ""},
                    BrowserKeyCase{"empty", {""}, ""},
                    BrowserKeyCase{"altEnter", alt("Enter"), ""},
                    BrowserKeyCase{"heldAltEnter", {"Enter", true, false, false, true}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// "\xFF" "D" is split in two because D is a hex digit and would otherwise be read as part of the
// escape; the semicolon of F1 is not one and needs no split. The second bytes run in step with the
// keys: ';' is 0x3B and 'D' is 0x44, nine further on, as F10 is nine after F1. Ctrl and
// auto-repeat leave a named key as it is, whereas Ctrl with a letter is dropped.
INSTANTIATE_TEST_SUITE_P(
    Named, BrowserKeyTranslation,
    testing::Values(BrowserKeyCase{"up", {"ArrowUp"}, key::Up},
                    BrowserKeyCase{"pageDown", {"PageDown"}, key::PgDn},
                    BrowserKeyCase{"f1", {"F1"}, "\xFF;"},
                    BrowserKeyCase{"f10", {"F10"}, "\xFF" "D"},
                    BrowserKeyCase{"f12", {"F12"}, key::F12},
                    BrowserKeyCase{"ctrlUp", ctrl("ArrowUp"), key::Up},
                    BrowserKeyCase{"heldDown", held("ArrowDown"), key::Down},
                    BrowserKeyCase{"escape", {"Escape"}, key::Esc},
                    BrowserKeyCase{"enter", {"Enter"}, key::Enter}),
    [](const auto& info) { return std::string(info.param.name); });

// Shift changes only keys that have a running form. Insert and F1 give the same text with or
// without it, and a letter already arrives as its capital, so "Y" passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Run, BrowserKeyTranslation,
    testing::Values(BrowserKeyCase{"shiftUp", shift("ArrowUp"), key::RunUp},
                    BrowserKeyCase{"shiftDown", shift("ArrowDown"), key::RunDown},
                    BrowserKeyCase{"shiftLeft", shift("ArrowLeft"), key::RunLeft},
                    BrowserKeyCase{"shiftRight", shift("ArrowRight"), key::RunRight},
                    BrowserKeyCase{"shiftHome", shift("Home"), key::RunHome},
                    BrowserKeyCase{"shiftEnd", shift("End"), key::RunEnd},
                    BrowserKeyCase{"shiftPageUp", shift("PageUp"), key::RunPgUp},
                    BrowserKeyCase{"shiftPageDown", shift("PageDown"), key::RunPgDn},
                    BrowserKeyCase{"shiftInsert", shift("Insert"), key::Insert},
                    BrowserKeyCase{"shiftF1", shift("F1"), "\xFF;"},
                    BrowserKeyCase{"shiftLetter", shift("Y"), "Y"}),
    [](const auto& info) { return std::string(info.param.name); });

// The keypad flag matters only together with Shift: a plain "8" stays a digit, a shifted one
// becomes RunUp. Five and zero stand for no direction, so they stay digits even when shifted.
// "Clear" comes out empty here only after the key map, since the comparison with the window below
// requires its raw translation to be non-empty.
INSTANTIATE_TEST_SUITE_P(
    Keypad, BrowserKeyTranslation,
    testing::Values(BrowserKeyCase{"upNumLockOff", keypad("ArrowUp"), key::Up},
                    BrowserKeyCase{"homeNumLockOff", keypad("Home"), key::Home},
                    BrowserKeyCase{"fiveNumLockOff", keypad("Clear"), ""},
                    BrowserKeyCase{"insertNumLockOff", keypad("Insert"), key::Insert},
                    BrowserKeyCase{"eightNumLockOn", keypad("8"), "8"},
                    BrowserKeyCase{"plus", keypad("+"), "+"},
                    BrowserKeyCase{"enter", keypad("Enter"), key::Enter},
                    // Shift turns Num Lock round: a digit with it is a direction, and runs.
                    BrowserKeyCase{"shiftEightNumLockOff", keypad("8", true), key::RunUp},
                    BrowserKeyCase{"shiftThreeNumLockOff", keypad("3", true), key::RunPgDn},
                    BrowserKeyCase{"shiftUpNumLockOn", keypad("ArrowUp", true), key::RunUp},
                    BrowserKeyCase{"shiftFiveNumLockOff", keypad("5", true), "5"},
                    BrowserKeyCase{"shiftZeroNumLockOff", keypad("0", true), "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+P counts in either case, because Shift or Caps Lock turns the reported key into "P". Ctrl
// and Alt together are how AltGr arrives, so that combination is typing and yields the plain
// letter.
INSTANTIATE_TEST_SUITE_P(
    History, BrowserKeyTranslation,
    testing::Values(BrowserKeyCase{"ctrlP", ctrl("p"), key::History},
                    BrowserKeyCase{"ctrlShiftP", {"P", false, true, false, false, true}, key::History},
                    BrowserKeyCase{"metaP", {"p", false, false, true, false}, ""},
                    BrowserKeyCase{"altGrP", {"p", true, true, false, false}, "p"},
                    BrowserKeyCase{"ctrlO", ctrl("o"), ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(BrowserFullscreenToggle, OnlyAltEnterPressedOnce) {
    // The same chord translates to no text in the table above, so toggling the screen does not
    // also send the game an Enter.
    EXPECT_TRUE(isFullscreenToggle(alt("Enter")));
    EXPECT_FALSE(isFullscreenToggle({"Enter", true, false, false, true}));
    // A repeat of the chord must not toggle again, or holding it would flip the screen back and
    // forth; this second predicate still recognises it as the chord.
    EXPECT_TRUE(isHeldFullscreenToggle({"Enter", true, false, false, true}));
    EXPECT_FALSE(isFullscreenToggle({"Enter"}));
    EXPECT_FALSE(isFullscreenToggle(ctrl("Enter")));
    EXPECT_FALSE(isFullscreenToggle(alt("F11")));
}

SDL_Event sdlKeyDown(SDL_Keycode sym) {
    SDL_Event e;
    // SDL_Event is a union, and only the type and key symbol are set below. Zeroing it first makes
    // the modifiers and repeat count read as none instead of leftover stack bytes.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

// SDL reports typed characters as text input, apart from key presses, so printable keys are built
// this way and named keys with sdlKeyDown.
SDL_Event sdlText(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the array holds, so the last byte stays zero from the
    // memset and the text is terminated even if it is cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// Every key the game reads, named as each system names it: a player's key
// means the same in the window and in the browser.
TEST(BrowserAndWindowKeys, GiveTheSameTexts) {
    struct Pair {
        SDL_Keycode sdl;
        std::string_view browser;
        // Set where the browser must be told that the key lies on the keypad; SDL needs no such
        // flag, as its SDLK_KP_ codes say so themselves.
        bool keypad = false;
    };
    // clang-format off
    const Pair named[] = {
        {SDLK_ESCAPE, "Escape"}, {SDLK_RETURN, "Enter"}, {SDLK_BACKSPACE, "Backspace"}, {SDLK_TAB, "Tab"},
        {SDLK_HOME, "Home"}, {SDLK_UP, "ArrowUp"}, {SDLK_PAGEUP, "PageUp"}, {SDLK_LEFT, "ArrowLeft"},
        {SDLK_RIGHT, "ArrowRight"}, {SDLK_END, "End"}, {SDLK_DOWN, "ArrowDown"}, {SDLK_PAGEDOWN, "PageDown"},
        {SDLK_INSERT, "Insert"}, {SDLK_DELETE, "Delete"},
        {SDLK_F1, "F1"}, {SDLK_F2, "F2"}, {SDLK_F3, "F3"}, {SDLK_F4, "F4"}, {SDLK_F5, "F5"}, {SDLK_F6, "F6"},
        {SDLK_F7, "F7"}, {SDLK_F8, "F8"}, {SDLK_F9, "F9"}, {SDLK_F10, "F10"}, {SDLK_F11, "F11"}, {SDLK_F12, "F12"},
        // The keypad with Num Lock off, as each system reports it.
        {SDLK_KP_8, "ArrowUp", true}, {SDLK_KP_1, "End", true}, {SDLK_KP_0, "Insert", true},
        {SDLK_KP_PERIOD, "Delete", true}, {SDLK_KP_5, "Clear", true},
    };
    // clang-format on
    for (const Pair& p : named) {
        const std::string text = translateSdlEvent(sdlKeyDown(p.sdl));
        // Without this check a key unknown to both translations would pass, as two empty texts are
        // equal.
        EXPECT_FALSE(text.empty()) << p.browser;
        EXPECT_EQ(translateBrowserKey({p.browser, false, false, false, false, false, p.keypad}), text) << p.browser;
    }
    // Only equality is checked here, since a character without a glyph, such as the euro sign, may
    // rightly give nothing on both sides.
    for (const char* typed : {"a", "Z", "<", "+", "?", " ", "\xC3\xA9", "\xC2\xA0", "\xE2\x82\xAC"})
        EXPECT_EQ(translateBrowserKey({typed}), translateSdlEvent(sdlText(typed))) << typed;
}

}  // namespace
