/*
 * Tests the key script language in both directions, then the runner program that plays such
 * scripts. The parser tests compare parseKeyScript's keys and errors with fixed lists, and feed
 * the names from keyScriptName back through the parser. The runner tests start the program through
 * a shell with runRunner and judge it by exit status, printed screen and colour file.
 */
#include "tools/key_script.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "shell/command_loop.h"
#include "tools/scratch_directory.h"

TEST(KeyScript, NamedKeysCharactersTextAndRepeats) {
    // PgDn*2 becomes two entries and quoted text one entry per character. Hash and Quote need
    // names because the bare characters open a comment and a text. Named keys such as Up are the
    // byte FF followed by a second byte.
    const KeyScript s =
        parseKeyScript("Up PgDn*2 < Q # a comment ends the line\n\"Conan\" Enter F1 F12 Close Space Hash Quote\n");
    ASSERT_EQ(s.error, "");
    const std::vector<std::string> expected{"\xFFH", "\xFFQ", "\xFFQ", "<",     "Q",     "C", "o", "n", "a",
                                            "n",     "\r",    "\xFF;", "\xFFX", "\xFFk", " ", "#", "\""};
    EXPECT_EQ(s.keys, expected);
}

TEST(KeyScript, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case c :
         {Case{"Up\nUpp", "line 2: unknown key \"Upp\""}, Case{"\"open", "line 1: a quoted text has no closing quote"},
          Case{"Up*0", "line 1: bad repeat count in \"Up*0\""},
          Case{"x*abc", "line 1: bad repeat count in \"x*abc\""}}) {
        const KeyScript s = parseKeyScript(c.text);
        EXPECT_EQ(s.error, c.error) << c.text;
        EXPECT_TRUE(s.keys.empty());
    }
}

// A report names its keys so that they can be pasted back into a script.
TEST(KeyScript, KeysAreNamedAsAScriptWritesThem) {
    struct Case {
        std::string_view text;
        std::string_view name;
    };
    for (const Case c : {Case{"\xFFH", "Up"}, Case{"\xFFQ", "PgDn"}, Case{"\xFF;", "F1"}, Case{"\xFFX", "F12"},
                         Case{"\x1B", "Esc"}, Case{"\r", "Enter"}, Case{"\b", "Backspace"}, Case{"\t", "Tab"},
                         Case{" ", "Space"}, Case{"#", "Hash"}, Case{"\"", "Quote"}, Case{"q", "q"}, Case{"<", "<"},
                         Case{"\xFF\x8D", "Shift+Up"}, Case{"\xFFv", "Shift+PgDn"}, Case{"\x10", "Ctrl+P"}}) {
        EXPECT_EQ(keyScriptName(c.text), c.name);
        // The round trip catches a name that reads well but parses to another key, or to several.
        EXPECT_EQ(parseKeyScript(keyScriptName(c.text)).keys, std::vector<std::string>{std::string(c.text)}) << c.name;
    }
}

// A script can press every key the command table binds.
TEST(KeyScript, EveryCommandKeyHasAName) {
    for (const Command& c : commandTable()) {
        EXPECT_EQ(parseKeyScript(keyScriptName(c.key)).keys, std::vector<std::string>{std::string(c.key)})
            << keyScriptName(c.key);
    }
}

namespace {

struct RunResult {
    int status;
    std::string output;
};

// Returns the exit status and all of standard output; standard error is dropped. A runner that did
// not exit normally, for instance one ended by a signal, gives -1.
RunResult runRunner(const std::string& args) {
    const ScratchDirectory folder;  // the runner takes the lock of the folder it plays in
    const std::string command = std::string(GRAVEMIRE_RUNNER) + " " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
    // Released first so that pclose runs once, here, where its status is needed; the pointer's
    // deleter covers an early way out.
    const int raw = pclose(pipe.release());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

}  // namespace

TEST(ScriptedRunner, SameSeedAndKeysGiveTheSameScreen) {
    const RunResult a = runRunner("--seed 42 --script 'Space n Enter \"Hero\" Enter S + Down Right Q'");
    const RunResult b = runRunner("--seed 42 --script 'Space n Enter \"Hero\" Enter S + Down Right Q'");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.output, b.output);
    EXPECT_NE(a.output.find("Sound on."), std::string::npos);
    // One line break for each of the 60 screen rows.
    EXPECT_EQ(std::count(a.output.begin(), a.output.end(), '\n'), 60);
}

TEST(ScriptedRunner, RefusesBadArguments) {
    // Status 2 marks refused arguments: here the seed is absent, then not a number, then the
    // script holds an unknown key, then its file does not exist.
    EXPECT_EQ(runRunner("--script Q").status, 2);
    EXPECT_EQ(runRunner("--seed x --script Q").status, 2);
    EXPECT_EQ(runRunner("--seed 1 --script 'Nope'").status, 2);
    EXPECT_EQ(runRunner("--seed 1 --keys /nonexistent/keys.txt").status, 2);
    // Only a regular file is a key script: a folder or a pipe would run as an empty one, or never.
    EXPECT_EQ(runRunner("--seed 1 --keys /").status, 2);
    const ScratchDirectory folder;
    const std::string pipe = (folder.path() / "keys.fifo").string();
    // Opening a pipe for reading waits until something opens it for writing, and nothing here
    // does, so a runner that tried would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(runRunner("--seed 1 --keys " + pipe).status, 2);
}

// The script has no Q, so the game is still running when the keys run out.
TEST(ScriptedRunner, UsedUpScriptEndsCleanly) { EXPECT_EQ(runRunner("--seed 3 --script 'S'").status, 0); }

TEST(ScriptedRunner, WritesTheColoursOfTheScreenAsRuns) {
    const std::string path = std::string(::testing::TempDir()) + "gravemire-colors.txt";
    EXPECT_EQ(runRunner("--seed 9 --script 'Space n Enter \"Hero\" Enter Q' --colors " + path).status, 0);
    std::ifstream file(path);
    std::vector<std::string> rows;
    for (std::string line; std::getline(file, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 60u);
    // rfind with position 0 tests for a prefix. Rows are labelled from 1, so rows[44] further down
    // is row 45.
    EXPECT_EQ(rows[0].rfind("row 1: 1-", 0), 0u);
    // The message box frame is yellow on black from column 2 to 58.
    EXPECT_NE(rows[44].find(" 2-58 FFFF00/000000"), std::string::npos) << rows[44];
    std::remove(path.c_str());
}
