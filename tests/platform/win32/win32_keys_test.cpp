// Key translation of the Windows back end, from what its keyboard messages carry.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/win32/win32_keys.h"

namespace {

// Checks the two ways a key reaches the game from Windows messages. translateKeyDown turns
// virtual-key codes into texts for named keys, running and the history, and is compared directly,
// with no key map between. Win32TypedText takes the UTF-16 units of typed characters and gives
// CP437 keys. The cases pin down the division between them: a key that one path delivers must come
// out empty from the other, or a single press would count twice.
struct KeyDownCase {
    const char* name;
    Win32KeyDown key;
    std::string_view expected;
};

// Must stay in the namespace of KeyDownCase for GoogleTest to find it; failures then show the
// case's name instead of raw bytes.
void PrintTo(const KeyDownCase& c, std::ostream* os) { *os << c.name; }

class Win32KeyDownTranslation : public testing::TestWithParam<KeyDownCase> {};

TEST_P(Win32KeyDownTranslation, GivesTheGameKeyText) {
    // An empty text covers two situations: the key is left to the typed-character path, as 0x51
    // (Q) is, or it is no key of the game, as F13 is.
    EXPECT_EQ(translateKeyDown(GetParam().key), GetParam().expected);
}

// The flags are positional: Shift, Ctrl, Alt, held down. AltGr has no flag of its own and shows as
// Ctrl and Alt together, which is why that pair with P must not open the history.
Win32KeyDown plain(unsigned vk) { return {vk, false, false, false, false}; }
Win32KeyDown shift(unsigned vk) { return {vk, true, false, false, false}; }
Win32KeyDown ctrl(unsigned vk) { return {vk, false, true, false, false}; }
Win32KeyDown alt(unsigned vk) { return {vk, false, false, true, false}; }

// Virtual-key codes as Windows sends them (winuser.h).
constexpr unsigned kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27, kHome = 0x24, kEnd = 0x23, kPrior = 0x21,
                   kNext = 0x22, kReturn = 0x0D, kEscape = 0x1B, kF1 = 0x70, kF10 = 0x79, kF12 = 0x7B, kClear = 0x0C;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Named, Win32KeyDownTranslation,
    testing::Values(KeyDownCase{"up", plain(kUp), key::Up},
                    KeyDownCase{"pageDown", plain(kNext), key::PgDn},
                    KeyDownCase{"insert", plain(0x2D), key::Insert},
                    KeyDownCase{"delete", plain(0x2E), key::Delete},
                    KeyDownCase{"escape", plain(kEscape), key::Esc},
                    KeyDownCase{"enter", plain(kReturn), key::Enter},
                    KeyDownCase{"backspace", plain(0x08), key::Backspace},
                    KeyDownCase{"tab", plain(0x09), "\t"},
                    KeyDownCase{"f1", plain(kF1), "\xFF;"},
                    KeyDownCase{"f10", plain(kF10), "\xFF" "D"},
                    KeyDownCase{"f11", plain(0x7A), key::F11},
                    KeyDownCase{"f12", plain(kF12), key::F12},
                    KeyDownCase{"altUp", alt(kUp), key::Up}),
    [](const auto& info) { return std::string(info.param.name); });

// Shift with a direction runs; Ctrl+P shows the message history.
INSTANTIATE_TEST_SUITE_P(
    Added, Win32KeyDownTranslation,
    testing::Values(KeyDownCase{"runUp", shift(kUp), key::RunUp},
                    KeyDownCase{"runDown", shift(kDown), key::RunDown},
                    KeyDownCase{"runLeft", shift(kLeft), key::RunLeft},
                    KeyDownCase{"runRight", shift(kRight), key::RunRight},
                    KeyDownCase{"runHome", shift(kHome), key::RunHome},
                    KeyDownCase{"runEnd", shift(kEnd), key::RunEnd},
                    KeyDownCase{"runPgUp", shift(kPrior), key::RunPgUp},
                    KeyDownCase{"runPgDn", shift(kNext), key::RunPgDn},
                    KeyDownCase{"shiftF12", shift(kF12), key::F12},
                    KeyDownCase{"shiftEscape", shift(kEscape), key::Esc},
                    KeyDownCase{"history", ctrl(0x50), key::History}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters, digits and the rest come as WM_CHAR; what is no key stays none.
INSTANTIATE_TEST_SUITE_P(
    NotFromKeyDown, Win32KeyDownTranslation,
    testing::Values(KeyDownCase{"letter", plain(0x51), ""},
                    KeyDownCase{"shiftLetter", shift(0x51), ""},
                    KeyDownCase{"plainP", plain(0x50), ""},
                    KeyDownCase{"altGrP", {0x50, false, true, true, false}, ""},
                    KeyDownCase{"keypadFive", plain(kClear), ""},
                    KeyDownCase{"keypadDigit", plain(0x68), ""},
                    KeyDownCase{"f13", plain(0x7C), ""},
                    KeyDownCase{"shiftKey", plain(0x10), ""},
                    KeyDownCase{"altEnter", alt(kReturn), ""},
                    KeyDownCase{"altF4", alt(0x73), ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Win32FullscreenToggle, IsAltEnterOncePerPress) {
    // The key-down table expects no text for this same chord, so the game does not also receive an
    // Enter.
    EXPECT_TRUE(isFullscreenToggle(alt(kReturn)));
    EXPECT_FALSE(isFullscreenToggle({kReturn, false, false, true, true}));  // held down
    EXPECT_FALSE(isFullscreenToggle(plain(kReturn)));
    // Alt alone is not enough: with an arrow it toggles nothing, and the arrow still reaches the
    // game as a plain direction.
    EXPECT_FALSE(isFullscreenToggle(alt(kUp)));
}

// UTF-16 units in, the game's CP437 keys out.
std::string typed(std::vector<std::uint16_t> units) {
    // One object takes all the units, because a high surrogate has to be remembered until the next
    // unit arrives; a new object for each unit could never join a pair.
    Win32TypedText text;
    std::string keys;
    // A unit may add nothing, as the first half of a pair or a control character does, so the
    // result can be shorter than the input.
    for (const std::uint16_t unit : units) keys += text.add(unit);
    return keys;
}

// In CP437 the no-break space is 0xFF, the very byte that begins extended key texts such as
// "\xFF;" for F1. Passed on unchanged, it would make the next character look like the second half
// of such a key, so it becomes an ordinary space.
TEST(Win32TypedText, GivesEachCharacterAsItsCp437Key) {
    EXPECT_EQ(typed({'W', 'q', '?', ' '}), "Wq? ");
    EXPECT_EQ(typed({0x00E9}), "\x82");  // é
    EXPECT_EQ(typed({0x00A0}), " ");     // the no-break space never reads as an extended key
}

// Windows also sends WM_CHAR for Enter, Escape, Backspace and Tab, and 0x10 for Ctrl+P. Their
// texts came from the key-down message already, so letting them through here would give each key
// twice.
TEST(Win32TypedText, DropsControlCharactersThatKeyDownAlreadyGave) {
    EXPECT_EQ(typed({'\r', 0x1B, '\b', '\t', 0x10}), "");
}

// The pair 0xD83D, 0xDE00 is one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which CP437
// lacks. In the stray cases only the half is lost: the letter after it must survive, and a
// remembered high half must not swallow it.
TEST(Win32TypedText, JoinsSurrogatePairsAndDropsStrayHalves) {
    EXPECT_EQ(typed({0xD83D, 0xDE00}), "");  // an emoji: no glyph, but nothing left half-read either
    EXPECT_EQ(typed({0xDE00, 'a'}), "a");    // a low half alone
    EXPECT_EQ(typed({0xD83D, 'a'}), "a");    // a high half followed by a letter
}

}  // namespace
