#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.h"

namespace {

std::vector<std::string> keysOf(std::string_view bytes, bool giveUp = true) {
    TerminalKeyReader reader;
    reader.feed(bytes);
    if (giveUp) reader.giveUpWaiting();
    std::vector<std::string> keys;
    while (reader.hasKey()) keys.push_back(reader.take());
    return keys;
}

std::vector<std::string> one(std::string_view k) { return {std::string(k)}; }

// What xterm, tmux, rxvt and the Linux console send, as the window's key texts.
TEST(TerminalKeys, SequencesGiveTheWindowsKeyTexts) {
    struct Case {
        std::string_view bytes;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"a", one("a")},
        {"Q", one("Q")},
        {"7", one("7")},
        {"\r", one(key::Enter)},
        {"\n", one(key::Enter)},
        {"\x7F", one(key::Backspace)},
        {"\b", one(key::Backspace)},
        {"\t", one("\t")},
        {"\x03", one(key::Close)},    // Ctrl+C: the close button
        {"\x10", one(key::History)},  // Ctrl+P
        {"\x01", {}},                 // other control keys are no key
        {"\x1B[A", one(key::Up)},
        {"\x1B[B", one(key::Down)},
        {"\x1B[C", one(key::Right)},
        {"\x1B[D", one(key::Left)},
        {"\x1BOA", one(key::Up)},  // application cursor mode
        {"\x1B[H", one(key::Home)},
        {"\x1B[F", one(key::End)},
        {"\x1B[1~", one(key::Home)},
        {"\x1B[4~", one(key::End)},
        {"\x1B[5~", one(key::PgUp)},
        {"\x1B[6~", one(key::PgDn)},
        {"\x1B[2~", one(key::Insert)},
        {"\x1B[3~", one(key::Delete)},
        {"\x1BOP", one(key::function(1))},
        {"\x1BOS", one(key::function(4))},
        {"\x1B[[A", one(key::function(1))},  // the Linux console
        {"\x1B[15~", one(key::function(5))},
        {"\x1B[21~", one(key::function(10))},
        {"\x1B[23~", one(key::F11)},
        {"\x1B[24~", one(key::F12)},
        {"\x1B[1;2A", one(key::RunUp)},  // Shift with a direction runs
        {"\x1B[1;2B", one(key::RunDown)},
        {"\x1B[1;2C", one(key::RunRight)},
        {"\x1B[1;2D", one(key::RunLeft)},
        {"\x1B[1;2H", one(key::RunHome)},
        {"\x1B[1;2F", one(key::RunEnd)},
        {"\x1B[5;2~", one(key::RunPgUp)},
        {"\x1B[6;2~", one(key::RunPgDn)},
        {"\x1B[a", one(key::RunUp)},  // rxvt's Shift+Up
        {"\x1B[1;5A", one(key::Up)},  // Ctrl is ignored, as in the window
        {"\x1B[1;2P", one(key::function(1))},
        {"\x1BOx", one(key::Up)},  // the keypad in application mode is the cursor block
        {"\x1BOw", one(key::Home)},
        {"\x1BOs", one(key::PgDn)},
        {"\x1BOp", one(key::Insert)},
        {"\x1BOn", one(key::Delete)},
        {"\x1BOu", {}},  // the keypad's 5
        {"\x1BOM", one(key::Enter)},
        {"\x1BOk", one("+")},
        {"\x1BOm", one("-")},
        {"\x1B[200~", {}},  // a paste bracket is no key
        {"\x1B[Z", {}},
        {"\x1B", one(key::Esc)},
        {"\x1B\x1B", {std::string(key::Esc), std::string(key::Esc)}},
        {"\x1Bx", {std::string(key::Esc), "x"}},  // Alt+x
        {"\x1B[", {std::string(key::Esc), "["}},  // Alt+[ once nothing more comes
        {"\xC3\xA9", one("\x82")},                // typed é is CP437's
        {"\xE2\x82\xAC", {}},                     // a character CP437 has not
        {"ab\x1B[Ac", {"a", "b", std::string(key::Up), "c"}},
        {"\x1B[1;2\x01x", {"x"}},  // broken off: dropped, the rest read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(keysOf(c.bytes), c.keys);
    }
}

// A sequence may arrive in pieces; an ESC alone is held until the reader is
// told that nothing more came.
TEST(TerminalKeys, EscIsHeldUntilTheRestComesOrNothingDoes) {
    TerminalKeyReader reader;
    reader.feed("\x1B");
    EXPECT_TRUE(reader.waiting());
    EXPECT_FALSE(reader.hasKey());
    reader.feed("[1;");
    EXPECT_TRUE(reader.waiting());
    reader.feed("2A");
    EXPECT_FALSE(reader.waiting());
    EXPECT_EQ(reader.take(), key::RunUp);

    reader.feed("\x1B");
    reader.giveUpWaiting();
    EXPECT_EQ(reader.take(), key::Esc);
    EXPECT_EQ(reader.take(), "");

    reader.feed("\xC3");  // half a character
    EXPECT_TRUE(reader.waiting());
    reader.feed("\xA9");
    EXPECT_EQ(reader.take(), "\x82");
}

TEST(TerminalKeys, ALongGarbledSequenceIsDroppedNotHeldForEver) {
    TerminalKeyReader reader;
    reader.feed("\x1B[" + std::string(40, '1'));
    EXPECT_FALSE(reader.waiting());
    reader.feed("q");
    EXPECT_EQ(reader.take(), "q");
}

}  // namespace
