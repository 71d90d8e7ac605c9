// gravemire-run --record and --replay as a shell runs them: the replay ends on
// the same page and leaves the same saved pair; a bad recording is one line on
// standard error and status 2.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"
#include "tools/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

// The arguments pass through a shell, so callers can add redirections to them. The result is the
// exit status, or -1 if the command did not exit normally.
int run(const std::string& arguments) {
    const int status = std::system((std::string(GRAVEMIRE_RUNNER) + " " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReplayRunner, AReplayEndsOnTheSamePageAndLeavesTheSamePair) {
    const ScratchDirectory work(ScratchDirectory::inMemory(), "gravemire-replay-runner");
    ASSERT_EQ(run(R"(--seed 77 --script 'Space n Enter "Runner" Enter Down Right W Left s W Q' )"
                  "--record game.grvrec --screen played.txt 2>/dev/null"),
              0);
    // The replay saves into a folder of its own; in the same folder it would overwrite the played
    // pair, and the comparison would be of files with themselves.
    fs::create_directory("out");
    ASSERT_EQ(run("--replay game.grvrec --screen replayed.txt --save-dir out 2>/dev/null"), 0);
    EXPECT_EQ(fileText("replayed.txt"), fileText("played.txt"));
    EXPECT_EQ(fileText("out/grvlvl.dat"), fileText("grvlvl.dat"));
    EXPECT_EQ(fileText("out/grvply.dat"), fileText("grvply.dat"));
    // fileText gives an empty string for a missing file, so two absent saves would compare equal;
    // the fixed size rules that out.
    EXPECT_EQ(fileText("out/grvply.dat").size(), 2764u);
}

TEST(ReplayRunner, ABadRecordingIsOneLineAndStatus2) {
    const ScratchDirectory work(ScratchDirectory::inMemory(), "gravemire-replay-runner");
    std::ofstream("bad.grvrec", std::ios::binary) << "GRVREC\x1A\n and then nothing that checks out";
    EXPECT_EQ(run("--replay bad.grvrec >out.txt 2>err.txt"), 2);
    // Compares the whole of standard error, so a second line of output would fail too.
    EXPECT_EQ(fileText("err.txt"),
              "gravemire-run: the recording bad.grvrec is damaged: its header does not check out.\n");
    EXPECT_EQ(fileText("out.txt"), "");
    EXPECT_EQ(run("--replay missing.grvrec 2>err.txt"), 2);
    EXPECT_EQ(fileText("err.txt"),
              "gravemire-run: cannot read the recording missing.grvrec: No such file or directory.\n");
}

}  // namespace
