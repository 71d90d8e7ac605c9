/*
 * Checks the message log both as stored data and as the pages a player scrolls through.
 * postMessage fills the log, oldest first, along with the message box's shorter history.
 * PageCatcher replaces the usual backend and records the screen at each wait for a key, so screen
 * 0 is what the log opens with and screen i is what i keys have led to. The closing key adds no
 * screen of its own.
 */
#include "display/message_log.h"

#include <cstdint>
#include <string>
#include <vector>

#include "display/messages.h"
#include "test_support.h"

namespace {

// The screen's rows, and the colour each starts in at the messages' column, each time the log waits for a key.
class PageCatcher : public HeadlessBackend {
public:
    // Records before handing over to the base, so a screen is kept as it stood before the key took
    // effect, and even if the script has no key left.
    void waitForKey() override {
        std::vector<std::string> rows;
        std::vector<std::uint32_t> colors;
        for (int row = 1; row <= kTextRows; ++row) {
            std::string text = screenRow(row);
            // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
            // row is erased to an empty string.
            text.erase(text.find_last_not_of(' ') + 1);
            rows.push_back(text);
            colors.push_back(screenCell(row, 3).fg);
        }
        screens.push_back(rows);
        screenColors.push_back(colors);
        HeadlessBackend::waitForKey();
    }
    std::vector<std::vector<std::string>> screens;
    std::vector<std::vector<std::uint32_t>> screenColors;
};

class MessageLog : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Done after the base SetUp so that this backend is the one in force. Keys for these tests
        // must go to catcher, not to the inherited keys.
        installBackend(&catcher);
    }
    static void post(int from, int to) {
        for (int n = from; n <= to; ++n) postMessage("Message " + std::to_string(n));
    }
    // The rows the log shows its messages on, from row 4 down.
    static std::vector<std::string> shown(const std::vector<std::string>& rows) {
        // Index 3 is row 4, because rows count from 1.
        return {rows.begin() + 3, rows.begin() + 3 + kLogRows};
    }
    // Padded with empty lines to a full page, so that comparing a short log also checks that the
    // rows below it are blank.
    static std::vector<std::string> messages(int from, int to) {
        std::vector<std::string> lines;
        for (int n = from; n <= to; ++n) lines.push_back("  Message " + std::to_string(n));
        while (lines.size() < kLogRows) lines.push_back("");
        return lines;
    }
    PageCatcher catcher;
};

}  // namespace

// The box's ten and the log agree; a repeat is kept once; the oldest goes after 500.
TEST_F(MessageLog, KeepsTheLast500OfWhatTheBoxRecorded) {
    // The second post of each pair trims to the text just recorded and is dropped. Of the 620 that
    // remain the oldest 120 go, which leaves 121 to 620.
    for (int n = 1; n <= 620; ++n) {
        postMessage("Message " + std::to_string(n));
        postMessage(" Message " + std::to_string(n) + " ");
    }
    ASSERT_EQ(messageLog().size(), kMessageLog);
    EXPECT_EQ(messageLog().front(), "Message 121");
    EXPECT_EQ(messageLog().back(), "Message 620");
    // The history runs newest first and the log oldest first, so entry 0 is compared with entry
    // 499.
    for (std::size_t i = 0; i < kMessageHistory; ++i) EXPECT_EQ(messageHistory()[i], messageLog()[kMessageLog - 1 - i]);
    clearMessageHistory();
    EXPECT_TRUE(messageLog().empty());
}

TEST_F(MessageLog, OpensOnTheNewestAndScrollsToTheOldest) {
    post(1, 120);
    // A page holds 52 messages, so the log opens on 120 - 52 + 1 = 69. PgUp goes to 69 - 52 = 17,
    // Up to 16, and the next PgUp would pass the start and stops at 1. Enter closes the log, so
    // nine keys give nine screens.
    catcher.pushKeys({std::string(key::PgUp), std::string(key::Up), std::string(key::PgUp), std::string(key::PgUp),
                      std::string(key::Up), std::string(key::Down), std::string(key::End), std::string(key::Home),
                      std::string(key::Enter)});
    showMessageLog();
    ASSERT_EQ(catcher.screens.size(), 9u);
    const auto& first = catcher.screens[0];
    EXPECT_EQ(first[1], "                               Message History");
    EXPECT_EQ(shown(first), messages(69, 120)) << "newest at the bottom";
    EXPECT_EQ(first[56], "  Messages 69 to 120 of 120");
    EXPECT_EQ(first[58], "               Arrows, PgUp, PgDn: scroll   Esc or Enter: back");
    EXPECT_EQ(shown(catcher.screens[1]), messages(17, 68)) << "PgUp: a page older";
    EXPECT_EQ(shown(catcher.screens[2]), messages(16, 67)) << "Up: a line older";
    EXPECT_EQ(shown(catcher.screens[3]), messages(1, 52)) << "PgUp stops at the oldest";
    EXPECT_EQ(shown(catcher.screens[4]), messages(1, 52));
    EXPECT_EQ(shown(catcher.screens[5]), messages(1, 52)) << "Up stops at the oldest";
    EXPECT_EQ(shown(catcher.screens[6]), messages(2, 53)) << "Down: a line newer";
    EXPECT_EQ(shown(catcher.screens[7]), messages(69, 120)) << "End: the newest";
    EXPECT_EQ(shown(catcher.screens[8]), messages(1, 52)) << "Home: the oldest";
}

TEST_F(MessageLog, NewestInYellowTheRestInWhite) {
    post(1, 12);
    catcher.pushKey(key::Esc);
    showMessageLog();
    ASSERT_EQ(catcher.screens.size(), 1u);
    EXPECT_EQ(shown(catcher.screens[0]), messages(1, 12)) << "fewer than a page: from the top";
    EXPECT_EQ(catcher.screens[0][56], "  Messages 1 to 12 of 12");
    const std::vector<std::uint32_t>& colors = catcher.screenColors[0];
    // Message n stands on row 3 + n, which is index 2 + n: the newest, 12, is at index 14.
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(colors[static_cast<std::size_t>(2 + n)], n == 12 ? 0xFFFF00u : 0xFFFFFFu) << n;
}

TEST_F(MessageLog, AnEmptyLogSaysSo) {
    catcher.pushKey(key::Esc);
    showMessageLog();
    ASSERT_EQ(catcher.screens.size(), 1u);
    EXPECT_EQ(catcher.screens[0][3], "  No messages yet.");
    // The line that counts the messages stays blank when there are none.
    EXPECT_EQ(catcher.screens[0][56], "");
}
