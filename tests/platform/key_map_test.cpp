// The player's key map: the lines it takes and the ones it names, the keys that
// result, the file on disk, and where in the game the map applies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_map.h"
#include "platform/key_map_file.h"
#include "platform/key_texts.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// One key press and the text KeyMap::apply has to return for it. The constructor takes views so
// that literals, key constants and the result of keypadKeyText can all be passed, and the members
// copy the bytes so that a case doesn't depend on how long its arguments live.
struct Binding {
    Binding(std::string_view p, std::string_view r) : pressed(p), read(r) {}
    std::string pressed;
    std::string read;
};

// One map text with everything expected of it. An empty warnings list is a claim too: no line may
// be left out. The text is only a view, so a case must be given a literal or something else that
// lasts until the test has run.
struct LineCase {
    const char* name;
    std::string_view text;
    std::vector<std::string> warnings;  // as described, one per line left out
    std::vector<Binding> keys;          // what the map gives for these keys
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Runs the one test body below for each LineCase; the case's name becomes part of the test name,
// so it must be unique and made of letters and digits.
class KeyMapLines : public testing::TestWithParam<LineCase> {};

TEST_P(KeyMapLines, TakeWhatReadsAndNameTheRest) {
    std::vector<KeyMapWarning> warnings;
    const KeyMap map = KeyMap::parse(GetParam().text, warnings);
    std::vector<std::string> described;
    for (const KeyMapWarning& w : warnings) described.push_back(describe(w));
    // Whole lists are compared, so a missing, extra or reordered warning fails, as does a changed
    // wording or line number.
    EXPECT_EQ(described, GetParam().warnings);
    // Keys that no line binds are listed as well, to show that a binding doesn't spill over: "KP7
    // = Up" changes the keypad's 7 but leaves the Home key as Home. The message uses PrintToString
    // because key texts can hold unprintable bytes.
    for (const Binding& b : GetParam().keys)
        EXPECT_EQ(map.apply(b.pressed), b.read) << testing::PrintToString(b.pressed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, KeyMapLines,
    testing::Values(
        LineCase{"letterToExtended", "y = Home\n", {}, {{"y", key::Home}, {key::Home, key::Home}, {"u", "u"}}},
        LineCase{"namesIgnoreCaseCharactersDoNot", "pgup=f2\nY = RunHome\n", {},
                 {{key::PgUp, "\xFF<"}, {"Y", key::RunHome}, {"y", "y"}}},
        LineCase{"commentsAndBlankLines", "# a comment\n\n   \t\nk = Up   # north\n", {}, {{"k", key::Up}}},
        LineCase{"keypadKeysApart", "KP5 = s\nKP7 = Up\n", {},
                 {{keypadKeyText('5'), "s"}, {keypadKeyText('7'), key::Up}, {key::Home, key::Home},
                  {keypadKeyText('8'), key::Up}}},
        LineCase{"charactersTheFileUses", "Hash = Equals\nSpace = History\nF1 = Esc\n", {},
                 {{"#", "="}, {" ", key::History}, {"\xFF;", key::Esc}}},
        LineCase{"aCharacterInUtf8", "\xC3\xA9 = RunPgDn\n", {}, {{"\x82", key::RunPgDn}}},
        LineCase{"crlfLineEnds", "y = Home\r\nu = PgUp\r\n", {}, {{"y", key::Home}, {"u", key::PgUp}}},
        LineCase{"unknownKey", "y = Home\nF13 = Up\nu = PgUp\n",
                 {"line 2: unknown key \"F13\"; the line is left out"}, {{"y", key::Home}, {"u", key::PgUp}}},
        LineCase{"unknownKeyText", "y = Hom\nu = PgUp\n",
                 {"line 1: unknown key text \"Hom\"; the line is left out"}, {{"y", "y"}, {"u", key::PgUp}}},
        LineCase{"keypadIsNoKeyText", "y = KP7\n",
                 {"line 1: unknown key text \"KP7\"; the line is left out"}, {{"y", "y"}}},
        LineCase{"duplicateKeepsTheFirst", "y = Home\nu = PgUp\ny = End\n",
                 {"line 3: \"y\" is bound again (first on line 1); the line is left out"}, {{"y", key::Home}}},
        LineCase{"duplicateByAnotherName", "PgUp = Up\nPageUp = Down\n",
                 {"line 2: \"PageUp\" is bound again (first on line 1); the line is left out"}, {{key::PgUp, key::Up}}},
        LineCase{"garbage", "y Home\n= Up\ny =\n\x01\x02 = Up\nu = PgUp\n",
                 {"line 1: \"y Home\" is no binding: write KEY = KEYTEXT; the line is left out",
                  "line 2: \"= Up\" is no binding: write KEY = KEYTEXT; the line is left out",
                  "line 3: \"y =\" is no binding: write KEY = KEYTEXT; the line is left out",
                  "line 4: unknown key \"??\"; the line is left out"},
                 {{"y", "y"}, {"u", key::PgUp}}},
        LineCase{"noLineEndAtTheEnd", "y = Home", {}, {{"y", key::Home}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// With no map every key is the game's own, and the keypad is the cursor block.
TEST(KeyMapDefault, IsTheGamesOwnKeys) {
    // A default-constructed map holds no bindings, so apply shows its fallback alone.
    const KeyMap none;
    // The counter is an int because a char could not reach the end value 0x100. The upper half,
    // 0x80 to 0xFF, matters as much as ASCII: those bytes must come back unchanged even where char
    // is signed.
    for (int c = 0x20; c < 0x100; ++c)
        EXPECT_EQ(none.apply(std::string(1, static_cast<char>(c))), std::string(1, static_cast<char>(c)));
    for (const std::string_view k : {key::Up, key::Down, key::Left, key::Right, key::Home, key::End, key::PgUp,
                                     key::PgDn, key::Insert, key::Delete, key::F11, key::F12, key::Close, key::Esc,
                                     key::Enter, key::Backspace, key::RunUp, key::RunPgDn, key::History})
        EXPECT_EQ(none.apply(k), k);
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(none.apply(key::function(n)), key::function(n));
    // The keypad keys have texts of their own, so that a map can bind them apart from the cursor
    // block. Unbound, they fall back to these cursor keys. The 5 has no partner here and is
    // checked separately below.
    const std::pair<char, std::string_view> keypad[] = {
        {'7', key::Home}, {'8', key::Up},   {'9', key::PgUp}, {'4', key::Left},   {'6', key::Right},
        {'1', key::End},  {'2', key::Down}, {'3', key::PgDn}, {'0', key::Insert}, {'.', key::Delete}};
    for (const auto& [label, cursor] : keypad) EXPECT_EQ(none.apply(keypadKeyText(label)), cursor) << label;
    EXPECT_EQ(none.apply(keypadKeyText('5')), "");  // as before, it does nothing

    // The example has to parse to nothing at all, since it is what gets written for a player
    // without a file: a live binding in it would change the keys on the next start.
    std::vector<KeyMapWarning> warnings;
    EXPECT_TRUE(KeyMap::parse(keyMapExample(), warnings).empty());
    EXPECT_TRUE(warnings.empty());
}

// Where the game reads text, a character stands for itself; the keys that type nothing are still mapped.
TEST(KeyMapAsTyped, CharactersStandForThemselves) {
    // The second argument of apply marks a place where text is typed. The binding of y is then
    // ignored, while F2 and the keypad's 5 still follow the map, and the unbound keypad 8 still
    // falls back to Up.
    std::vector<KeyMapWarning> warnings;
    const KeyMap map = KeyMap::parse("y = Home\nF2 = Enter\nKP5 = s\n", warnings);
    EXPECT_EQ(map.apply("y", true), "y");
    EXPECT_EQ(map.apply("\xFF<", true), key::Enter);
    EXPECT_EQ(map.apply(keypadKeyText('5'), true), "s");
    EXPECT_EQ(map.apply(keypadKeyText('8'), true), key::Up);
}

// The layout for keyboards without a keypad, as the example ships it, once its lines are taken in.
TEST(KeyMapExample, NoKeypadLayoutReadsWhenUncommented) {
    // Rebuilds the example with its sample bindings switched on, as a player would by deleting the
    // comment signs, so that the shipped lines can't drift away from what the parser accepts.
    std::string text;
    std::istringstream lines{std::string(keyMapExample())};
    for (std::string line; std::getline(lines, line);) {
        // A sample binding is "# " followed directly by a non-space and holding " = " somewhere:
        // "# y = Home" becomes "y = Home". Prose in the example must not fit this pattern, or it
        // would be uncommented as well and raise a warning.
        const bool binding =
            line.rfind("# ", 0) == 0 && line.size() > 2 && line[2] != ' ' && line.find(" = ") != std::string::npos;
        text += (binding ? line.substr(2) : line) + "\n";
    }
    std::vector<KeyMapWarning> warnings;
    const KeyMap map = KeyMap::parse(text, warnings);
    // The streamed part is evaluated only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << describe(warnings.front());
    EXPECT_EQ(map.apply("y"), key::Home);
    EXPECT_EQ(map.apply("u"), key::PgUp);
    EXPECT_EQ(map.apply("n"), key::End);
    EXPECT_EQ(map.apply("m"), key::PgDn);
    // Capital M is bound apart from m, which shows that characters keep their case on the left
    // side of a line.
    EXPECT_EQ(map.apply("M"), key::RunPgDn);
    EXPECT_EQ(map.apply(keypadKeyText('5')), "s");
}

// Gives each test its own path for the key file and a stream that collects what the loader says.
// The folders between the scratch directory and the file are not made here, so a test that doesn't
// call write also shows that the loader makes them. folder_ must stay declared before file_, which
// is initialised from it.
class KeyMapFile : public testing::Test {
protected:
    ScratchDirectory folder_{ScratchDirectory::inMemory()};
    fs::path file_ = folder_.path() / "config" / "gravemire" / "keys.conf";
    std::ostringstream errors_;

    // Binary mode keeps the line ends as given. The stream is a temporary, so the file is flushed
    // and closed by the end of the statement, before a test loads it.
    void write(std::string_view text) {
        fs::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << text;
    }
    // Gives an empty string when the file can't be opened, so a missing file shows up as a
    // mismatch.
    std::string contents() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(KeyMapFile, AMissingFileIsWrittenAsTheExample) {
    const KeyMap map = loadKeyMapFile(file_, errors_);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(errors_.str(), "");
    EXPECT_EQ(contents(), keyMapExample());
    // The next start reads it, and changes nothing.
    EXPECT_TRUE(loadKeyMapFile(file_, errors_).empty());
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(KeyMapFile, LinesLeftOutAreNamedWithTheFileAndTheRestApplies) {
    write("y = Home\nQQ = Up\nu = PgUp\n");
    const KeyMap map = loadKeyMapFile(file_, errors_);
    EXPECT_EQ(map.apply("y"), key::Home);
    EXPECT_EQ(map.apply("u"), key::PgUp);
    EXPECT_EQ(errors_.str(), "gravemire: " + file_.string() + ", line 2: unknown key \"QQ\"; the line is left out\n");
}

// Of 100 bad lines the loader reports the first kWarningsShown and then one line with the number
// left over. With 80 left over, 20 are shown, which makes 21 line ends.
TEST_F(KeyMapFile, ManyWarningsAreCutShort) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "nonsense\n";
    write(text);
    loadKeyMapFile(file_, errors_);
    const std::string said = errors_.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), static_cast<long>(kWarningsShown + 1));
    EXPECT_NE(said.find("80 more lines left out"), std::string::npos) << said;
}

TEST_F(KeyMapFile, WhatCannotBeUsedLeavesTheGamesKeys) {
    fs::create_directories(file_);  // a folder in its place
    EXPECT_TRUE(loadKeyMapFile(file_, errors_).empty());
    EXPECT_NE(errors_.str().find("is not a file; the game's own keys stand"), std::string::npos) << errors_.str();
    EXPECT_TRUE(fs::is_directory(file_));

    // Works because the folder is still empty. The link's target doesn't exist, and opening such a
    // link for writing would create the target; the check on "nowhere" catches that.
    fs::remove(file_);
    fs::create_symlink(folder_.path() / "nowhere", file_);  // a link to nowhere is not written through
    // Clears the first message, which holds the same words and would satisfy the last check by
    // itself.
    errors_.str("");
    EXPECT_TRUE(loadKeyMapFile(file_, errors_).empty());
    EXPECT_FALSE(fs::exists(folder_.path() / "nowhere"));
    EXPECT_NE(errors_.str().find("is not a file"), std::string::npos) << errors_.str();
}

TEST_F(KeyMapFile, AHugeFileIsReadOnlyAsFarAsTheBound) {
    // Filler comments of 73 bytes push the text past kLongestKeyMap, so the binding of u begins
    // beyond the bound and must have no effect, while y at the start still applies. Comments raise
    // no warnings of their own.
    std::string text = "y = Home\n";
    while (text.size() <= kLongestKeyMap) text += "# " + std::string(70, '-') + "\n";
    text += "u = PgUp\n";
    write(text);
    const KeyMap map = loadKeyMapFile(file_, errors_);
    EXPECT_EQ(map.apply("y"), key::Home);
    EXPECT_EQ(map.apply("u"), "u");
    EXPECT_NE(errors_.str().find("is longer than 64 KB; only the lines before that are read"), std::string::npos)
        << errors_.str();
}

TEST(KeyMapPath, TheConfigurationFolder) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        std::optional<fs::path> expected;
    };
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the loop because setenv and unsetenv may invalidate what getenv returned.
    // Afterwards the two pointers serve only to tell unset from empty.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    // An absolute XDG_CONFIG_HOME wins over HOME, a relative one is ignored in favour of HOME, and
    // with neither set there is no path.
    for (const Case& c : {Case{"/x/config", "/home/h", fs::path("/x/config/gravemire/keys.conf")},
                          Case{nullptr, "/home/h", fs::path("/home/h/.config/gravemire/keys.conf")},
                          Case{"relative", "/home/h", fs::path("/home/h/.config/gravemire/keys.conf")},
                          Case{nullptr, nullptr, std::nullopt}}) {
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(keyMapPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // The environment belongs to the whole process, so it is put back for the tests that follow,
    // and a variable that was unset becomes unset again.
    savedXdg ? setenv("XDG_CONFIG_HOME", xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

// The map applies where the game takes a key, whatever the back end.
class KeyMapInTheGame : public GameTest {
protected:
    // The map in use is held outside the fixture and would otherwise reach into later tests, so it
    // is replaced by an empty one and the translation is removed before the base class cleans up.
    void TearDown() override {
        useKeyMap({});
        setKeyTranslation(nullptr);
        GameTest::TearDown();
    }
    static void use(std::string_view text) {
        std::vector<KeyMapWarning> warnings;
        useKeyMap(KeyMap::parse(text, warnings));
    }
};

// All input is queued first and then taken in order by three kinds of read. The first y is a
// command key and gives Home, the second is read as typed and stays y, and the line read takes
// "ya" until F2, mapped to Enter, ends it.
TEST_F(KeyMapInTheGame, KeysAreMappedAndTypedLinesAreNot) {
    use("y = Home\nF2 = Enter\n");
    keys.type("y");
    keys.pushKey(keypadKeyText('5'));  // reads as none, and is passed over
    keys.type("y");
    keys.type("ya");
    keys.pushKey("\xFF<");
    EXPECT_EQ(readKey(), key::Home);
    EXPECT_EQ(readTypedKey(), "y");
    EXPECT_EQ(readLine("Name? "), "ya");  // F2 ends the line as Enter would
}

}  // namespace
