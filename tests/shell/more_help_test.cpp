/*
 * Checks the extra help screen as it stands when the game asks for a key. A backend notes the text
 * and title colour at that moment, and the test compares them with kMoreHelpLines and some literal
 * rows. The fixture installs this backend before the test body runs.
 */
#include "shell/more_help.h"

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The screen as it is when the game waits for a key.
class WaitWatcher : public HeadlessBackend {
public:
    void waitForKey() override {
        rows.clear();
        for (int row = 1; row <= kTextRows; ++row) {
            std::string text = screenRow(row);
            // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
            // row is erased and stays in the list as "".
            text.erase(text.find_last_not_of(' ') + 1);
            rows.push_back(text);
        }
        titleColor = screenCell(2, 40).fg;
        HeadlessBackend::waitForKey();
    }
    std::vector<std::string> rows;
    std::uint32_t titleColor = 0;
};

class MoreHelp : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        installBackend(&watcher);
    }
    WaitWatcher watcher;
};

}  // namespace

TEST_F(MoreHelp, ListsWhatTheGameAddsInTheStyleOfTheHelpScreen) {
    watcher.pushKeys({"z", "y"});
    showMoreHelp();
    EXPECT_EQ(watcher.pendingKeys(), 1u) << "only the key that closed it is taken";
    ASSERT_EQ(watcher.rows.size(), static_cast<std::size_t>(kTextRows));
    EXPECT_EQ(watcher.rows[1], "                           Gravemire: More Commands");
    EXPECT_EQ(watcher.titleColor, 0xE32636u);
    EXPECT_EQ(watcher.rows[3], " Shift+Arrows/Numpad: Run until something calls for you");
    EXPECT_EQ(watcher.rows[5], " Ctrl+P : Message history, the last 500 messages");
    for (std::size_t i = 0; i < kMoreHelpLines.size(); ++i) {
        const std::string line(kMoreHelpLines[i]);
        EXPECT_EQ(watcher.rows[3 + 2 * i], line.empty() ? "" : " " + line) << "row " << 4 + 2 * i;
        EXPECT_EQ(watcher.rows[4 + 2 * i], "");
    }
    EXPECT_EQ(watcher.rows[58], "                          Press any key to continue.");
}
