// The key map beside the commands: the example's layout for keyboards without
// a keypad takes only letters no command reads, and a menu's letters stay letters.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_map.h"
#include "shell/command_loop.h"
#include "shell/title_menu.h"
#include "test_support.h"

namespace {

// The keys the example binds in its commented-out lines ("# y = Home").
std::vector<std::string> keysTheExampleBinds() {
    std::vector<std::string> keys;
    std::istringstream lines{std::string(keyMapExample())};
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find(" = ");
        if (line.rfind("# ", 0) != 0 || line[2] == ' ' || equals == std::string::npos) continue;
        keys.push_back(keyOfName(line.substr(2, equals - 2), false));
    }
    return keys;
}

TEST(KeyLayout, TheExampleBindsOnlyKeysNoCommandReads) {
    const std::vector<std::string> bound = keysTheExampleBinds();
    ASSERT_GE(bound.size(), 8u);  // four diagonals and their runs, at least
    for (const std::string& k : bound) {
        EXPECT_FALSE(k.empty());
        const auto commands = commandTable();
        EXPECT_TRUE(std::none_of(commands.begin(), commands.end(), [&](const Command& c) { return c.key == k; }))
            << "a command reads " << k;
    }
}

class KeyMapAtTheMenu : public GameTest {
protected:
    void TearDown() override {
        useKeyMap({});
        setKeyTranslation(nullptr);
        GameTest::TearDown();
    }
};

TEST_F(KeyMapAtTheMenu, ItsLettersStandForThemselves) {
    std::vector<KeyMapWarning> warnings;
    useKeyMap(KeyMap::parse("n = End\nl = Down\nF2 = Down\n", warnings));
    keys.type("l");
    EXPECT_EQ(showMainMenu(), kMenuLoadGame);
    keys.pushKey("\xFF<");  // F2, bound to Down, moves the highlight
    keys.pushKey(key::Enter);
    EXPECT_EQ(showMainMenu(), kMenuLoadGame);
}

}  // namespace
