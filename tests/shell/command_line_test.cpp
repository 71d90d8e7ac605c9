#include "shell/command_line.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tools/key_script.h"
#include "tools/scratch_directory.h"

namespace {

constexpr char kUsageLine[] = "usage: gravemire [--seed N] [--terminal] [--help] [--version]\n";

struct Answer {
    std::optional<int> status;
    std::string out, err;
};

Answer answer(const std::vector<std::string_view>& args) {
    std::ostringstream out, err;
    const std::optional<int> status = answerCommandLine(parseCommandLine(args), out, err);
    return {status, out.str(), err.str()};
}

std::string runnerScreen(std::string_view args) {
    ScratchDirectory scratch;
    const std::string command = std::string(GRAVEMIRE_RUNNER) + " " + std::string(args) + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
    return text;
}

}  // namespace

// What each command line prints, where, and the status it ends with: help and
// version answer on standard output, a mistake names itself on standard error in
// one line with the usage line after it, and the rest starts the game.
TEST(CommandLine, AnswersOnTheRightStreamWithTheRightStatus) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<int> status;  // none: the game starts
        std::string out;            // the whole of standard output, or a piece of it
        std::string err;            // the mistake's line, without "gravemire: " and the usage line
    };
    const Case cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--help"}, 0, "--seed N", ""},
        {{"-h"}, 0, "grvlvl.dat and grvply.dat", ""},
        {{"--version"}, 0, "gravemire 1.0\n", ""},
        {{"--seed", "42"}, std::nullopt, "", ""},
        {{"--seed=4294967295"}, std::nullopt, "", ""},
        {{"--seed", "42", "--help"}, 0, "~/.local/share/gravemire", ""},
        {{"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
        {{"42"}, 2, "", "unexpected argument '42'"},
        {{"--seed"}, 2, "", "--seed needs a number"},
        {{"--seed", "forty"}, 2, "", "the seed must be a whole number from 0 to 4294967295, not 'forty'"},
        {{"--seed", "4294967296"}, 2, "", "the seed must be a whole number from 0 to 4294967295, not '4294967296'"},
        {{"--seed", "-1"}, 2, "", "the seed must be a whole number from 0 to 4294967295, not '-1'"},
        {{"--seed=42x"}, 2, "", "the seed must be a whole number from 0 to 4294967295, not '42x'"},
        {{"--seed="}, 2, "", "the seed must be a whole number from 0 to 4294967295, not ''"},
        {{"--version", "--bad"}, 2, "", "unknown option '--bad'"},
        {{"--terminal", "--seed", "7"}, std::nullopt, "", ""},
        {{"--help"}, 0, "--terminal", ""},
        {{"--terminal=yes"}, 2, "", "unknown option '--terminal=yes'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string_view arg : c.args) shown += " " + std::string(arg);
        SCOPED_TRACE("gravemire" + shown);
        const Answer a = answer(c.args);
        EXPECT_EQ(a.status, c.status);
        if (c.status == 2) {
            EXPECT_EQ(a.out, "");
            EXPECT_EQ(a.err, "gravemire: " + c.err + "\n" + kUsageLine);
        } else if (c.status == 0) {
            EXPECT_EQ(a.err, "");
            if (c.out.ends_with('\n'))
                EXPECT_EQ(a.out, c.out);
            else
                EXPECT_NE(a.out.find(c.out), std::string::npos) << a.out;
        } else {
            EXPECT_EQ(a.out + a.err, "");
        }
    }
    EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{}).seed, std::nullopt);
    EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{"--seed", "42"}).seed, 42u);
    EXPECT_FALSE(parseCommandLine(std::vector<std::string_view>{"--seed", "42"}).terminal);
    const CommandLine inTerminal = parseCommandLine(std::vector<std::string_view>{"--seed", "7", "--terminal"});
    EXPECT_TRUE(inTerminal.terminal);
    EXPECT_EQ(inTerminal.seed, 7u);
}

// An argument is shown as the terminal can safely print it: a control
// character, a C1 control, a byte that is not UTF-8 and the backslash itself as
// an escape, other text as it is; the mistake stays one line.
TEST(CommandLine, ControlCharactersInAnArgumentAreShownEscaped) {
    using namespace std::string_view_literals;
    const std::string seedMistake = "the seed must be a whole number from 0 to 4294967295, not '";
    const std::pair<std::vector<std::string_view>, std::string> cases[] = {
        {{"--seed", "\x1b]0;x\a1"}, seedMistake + R"(\e]0;x\a1')"},
        {{"--seed", "4\n2"}, seedMistake + R"(4\n2')"},
        {{"--seed=\r\b\t\v\f"}, seedMistake + R"(\r\b\t\v\f')"},
        {{"--seed", "1\x7f\x01\0"sv}, seedMistake + R"(1\x7f\x01\x00')"},
        {{"--x\x1b[2J"}, R"(unknown option '--x\e[2J')"},
        {{"a\\b"}, R"(unexpected argument 'a\\b')"},
        {{"\xc2\x9b"
          "31m"},
         R"(unexpected argument '\xc2\x9b31m')"},  // CSI as a C1 control
        {{"\x9b"
          "31m"},
         R"(unexpected argument '\x9b31m')"},
        {{"\xe0\x80\x9b"}, R"(unexpected argument '\xe0\x80\x9b')"},  // an overlong form of it
        {{"\xed\xa0\x80"}, R"(unexpected argument '\xed\xa0\x80')"},  // a surrogate
        {{"end\xe2\x82"}, R"(unexpected argument 'end\xe2\x82')"},    // cut short
        {{"Grüße, €, 𝄞"}, "unexpected argument 'Grüße, €, 𝄞'"},
    };
    for (const auto& [args, shown] : cases) {
        SCOPED_TRACE(shown);
        const Answer a = answer(args);
        EXPECT_EQ(a.status, 2);
        EXPECT_EQ(a.err, "gravemire: " + shown + "\n" + kUsageLine);
        for (const char c : a.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    }
}

// The help fits a terminal: no line wider than 80 columns.
TEST(CommandLine, HelpFitsEightyColumns) {
    std::istringstream help(answer({"--help"}).out);
    for (std::string row; std::getline(help, row);) EXPECT_LE(row.size(), 80u) << row;
}

// Each system's help names the folder its game keeps the saves in, and only that one.
TEST(CommandLine, HelpNamesTheSaveFolderOfItsSystem) {
    std::ostringstream onLinux, onWindows, err;
    answerCommandLine(parseCommandLine(std::vector<std::string_view>{"--help"}), onLinux, err);
    answerCommandLine(parseCommandLine(std::vector<std::string_view>{"--help"}), onWindows, err,
                      SaveFolderHelp::AppData);
    EXPECT_NE(onLinux.str().find("$XDG_DATA_HOME/gravemire"), std::string::npos);
    EXPECT_EQ(onLinux.str().find("%APPDATA%"), std::string::npos);
    EXPECT_NE(onWindows.str().find("%APPDATA%\\Gravemire"), std::string::npos);
    EXPECT_EQ(onWindows.str().find("XDG"), std::string::npos);
    std::istringstream rows(onWindows.str());
    for (std::string row; std::getline(rows, row);) EXPECT_LE(row.size(), 80u) << row;
}

class CommandLineGame : public GameTest {};

// A seed given on the command line starts the same game as the scripted runner's
// same seed: the rolls of the character generation screen, the first the seed shows.
TEST_F(CommandLineGame, SeedStartsTheRunnersGame) {
    const char* argv[] = {"gravemire", "--seed", "42"};
    const CommandLine line = parseCommandLine(3, argv);
    ASSERT_EQ(line.request, CommandLine::Request::Play);
    {
        ScratchDirectory scratch;
        keys.pushKeys(parseKeyScript("Enter Enter").keys);
        EXPECT_THROW(runGame(line.seed), KeyScriptExhausted);
    }
    const std::string screen = screenText();
    EXPECT_NE(screen.find("Generate Character"), std::string::npos) << screen;
    EXPECT_EQ(screen, runnerScreen("--seed 42 --script 'Enter Enter'"));
    EXPECT_NE(screen, runnerScreen("--seed 43 --script 'Enter Enter'"));
}
