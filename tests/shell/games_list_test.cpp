// The list of games played: one line for each game that ended, printed newest
// first in columns, a line that does not read left out and named.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "catalog/item_catalog.h"
#include "character/game_end.h"
#include "shell/games_list.h"
#include "shell/recorded_run.h"
#include "test_support.h"
#include "tools/key_script.h"

namespace fs = std::filesystem;

namespace {

// Fixture whose helpers feed key scripts to the game and capture the printed list. Standard output
// is returned, while standard error is kept aside in a member.
class GamesListTest : public GameTest {
public:
    // Public because the lambdas in the case table reach the test through a GamesListTest
    // reference, and a derived test class may not use protected members that way.
    void type(std::string_view script) { keys.pushKeys(parseKeyScript(script).keys); }

protected:
    // Status 0 is expected in each use, even when a line of the list could not be read. Each call
    // replaces the errors of the one before.
    std::string printed() {
        std::ostringstream out, err;
        EXPECT_EQ(printGamesList(out, err), 0);
        errors = err.str();
        return out.str();
    }
    std::string errors;
};

// Each way a game ends gives its line, with the recording it left.
TEST_F(GamesListTest, ADeathAVictoryAndAQuitEachAddTheirLine) {
    struct Case {
        const char* what;
        void (*play)(GamesListTest&);
        const char* ending;
    };
    const Case cases[] = {
        {"a death",
         [](GamesListTest& t) {
             const std::string script =
                 fileText(fs::path(GRAVEMIRE_SOURCE_DIR) / "tests/golden/killed_on_level_25.keys");
             t.type(script);
             unsigned seed = 0;
             // The script opens with a comment that names its seed. The recorded keys lead to the
             // same death only with that seed, so it is read from the file and not repeated here.
             std::sscanf(script.c_str(), "# seed %u", &seed);
             EXPECT_EQ(playRecordedGame(seed), 0);
         },
         "killed by the "},
        {"a quit",
         [](GamesListTest& t) {
             t.type(R"(Space n Enter "Quitter" Enter Down Q)");
             EXPECT_EQ(playRecordedGame(5u), 0);
         },
         "quit"},
        {"the crown brought back",
         [](GamesListTest& t) {
             t.type(R"(Space n Enter "Winner" Enter Down)");
             // The game under way is given every quest item and the staircase of level 1.
             EXPECT_THROW(
                 {
                     startGame(6u);
                     for (const catalog::QuestItemRow& q : catalog::kQuestItems) player.*q.found = 1;
                     player.x = level.stairsUpX;
                     player.y = level.stairsUpY;
                     escapeCheck();
                 },
                 ProgramExit);
             // The victory leaves through ProgramExit without passing playRecordedGame, so the
             // test adds the line itself. The recording it names is never written, which is why
             // the check for the file below skips it.
             EXPECT_TRUE(appendToGamesList(gameJustPlayed(6u, 4, "won.grvrec")));
         },
         "brought the crown back"},
    };
    // Counts the games so far. The list file is kept across resetProgramState, so it must hold 1,
    // 2 and then 3 lines.
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        c.play(*this);
        std::istringstream list(fileText(kGamesListFile));
        std::string line, last;
        int count = 0;
        while (std::getline(list, line)) {
            // New games are added at the end of the file, so the last line read belongs to the
            // case just played.
            last = line;
            ++count;
        }
        EXPECT_EQ(count, ++lines);
        const std::optional<PlayedGame> game = parseGamesListLine(last);
        ASSERT_TRUE(game) << last;
        EXPECT_TRUE(game->ending.starts_with(c.ending)) << game->ending;
        EXPECT_GT(game->keys, 0u);
        if (game->recording != "won.grvrec") {
            EXPECT_TRUE(fs::exists(fs::path(kRecordingsFolder) / game->recording));
        }
    }
    const std::string shown = printed();
    EXPECT_EQ(errors, "");
    // Newest first, under a heading.
    EXPECT_TRUE(shown.starts_with("Date"));
    // The file holds Quitter before Winner, and the printed list turns that order round.
    EXPECT_LT(shown.find("Winner"), shown.find("Quitter"));
}

TEST_F(GamesListTest, ALineThatDoesNotReadIsLeftOutAndNamedOnce) {
    PlayedGame first{"2026-12-20 10:00:00", "First", 1, 3, 120, "quit", 40, "a.grvrec"};
    PlayedGame second{"2026-12-21 11:00:00", "Second", 2, 7, 900, "killed by the Goblin", 800, "b.grvrec"};
    {
        // Binary mode keeps the line ends as written on each system.
        std::ofstream list(kGamesListFile, std::ios::binary);
        list << gamesListLine(first) << "\n"
             << "2026-12-20\tcut short\n"
             << gamesListLine(second) << "\n";
    }
    const std::string shown = printed();
    // The whole of standard error is compared, so the broken line is reported once, by its number
    // in the file counted from 1.
    EXPECT_EQ(errors, "gravemire: line 2 of grvgames.txt does not read as a game; it is left out.\n");
    EXPECT_LT(shown.find("Second"), shown.find("First"));
    EXPECT_NE(shown.find("killed by the Goblin"), std::string::npos);
    // Three line ends: the heading and the two readable games.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3);
}

TEST(GamesListLine, ReadsBackAndRefusesWhatIsNotAGame) {
    // The values sit at the edges: the largest 32-bit seed, the deepest level and a negative
    // experience, which must keep its sign.
    const PlayedGame g{"2026-12-21 12:47:10", "Ostrevane Seeker", 4294967295u, 25, -5, "quit", 20000, "x.grvrec"};
    const std::optional<PlayedGame> back = parseGamesListLine(gamesListLine(g));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, g.name);
    EXPECT_EQ(back->seed, g.seed);
    EXPECT_EQ(back->experience, -5);
    // After the empty and the shapeless line, each case spoils one field of an otherwise complete
    // line: level 26 is below the deepest, the seed is a word, and the date has another form.
    for (const char* bad :
         {"", "garbage", "2026-12-21 12:47:10\tA\t1\t26\t0\tquit\t1\tx",
          "2026-12-21 12:47:10\tA\tone\t1\t0\tquit\t1\tx", "21.12.2026 12:47\tA\t1\t1\t0\tquit\t1\tx"})
        EXPECT_FALSE(parseGamesListLine(bad)) << bad;
    // A name with a tab in it cannot split the line.
    PlayedGame tabbed = g;
    // Tabs part the fields and line ends part the games, so both must be gone from the name when
    // the line is written, or it would read back with too many fields.
    tabbed.name = "A\tB\nC";
    EXPECT_TRUE(parseGamesListLine(gamesListLine(tabbed)));
}

// A missing list is not an error: the status is still 0 and the notice takes the place of the
// whole table, heading included.
TEST_F(GamesListTest, NoListYetIsSaidSo) { EXPECT_EQ(printed(), "No games have been played in this folder yet.\n"); }

}  // namespace
