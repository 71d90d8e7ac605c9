// Whole games replayed from a seed and a key script, compared with the screen
// text they ended on. An intended change of behaviour refreshes the goldens:
//   GRAVEMIRE_UPDATE_GOLDEN=1 build/gravemire_tests --gtest_filter='Golden*'

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tools/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be read gives an empty string, so a missing golden shows up as a mismatch
// with the screen.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The first line of a script names its seed: "# seed 42".
unsigned seedOf(const std::string& script) {
    // Stays 0 when the script does not open with the seed line.
    unsigned seed = 0;
    std::sscanf(script.c_str(), "# seed %u", &seed);
    return seed;
}

// Runs the game as a separate process inside workDir, so files it writes by relative name land
// there. The shell changes directory first, so the runner and script paths must not be relative to
// the test's own directory. A failed run is noted, and the screen file is read all the same.
std::string replay(const fs::path& script, unsigned seed, const fs::path& workDir) {
    const fs::path screen = workDir / "screen.txt";
    const std::string command = "cd '" + workDir.string() + "' && " + GRAVEMIRE_RUNNER + " --seed " +
                                std::to_string(seed) + " --keys '" + script.string() + "' --screen '" +
                                screen.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    return readFile(screen);
}

}  // namespace

TEST(Golden, ScriptedGamesEndOnTheirRecordedScreens) {
    const fs::path folder = fs::path(GRAVEMIRE_SOURCE_DIR) / "tests" / "golden";
    // Being set is what counts: even GRAVEMIRE_UPDATE_GOLDEN=0 rewrites the goldens.
    const bool update = std::getenv("GRAVEMIRE_UPDATE_GOLDEN") != nullptr;
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".keys") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string script = readFile(entry.path());
        const ScratchDirectory work(fs::temp_directory_path(), "gravemire-golden");
        const std::string screen = replay(entry.path(), seedOf(script), work.path());
        fs::path golden = entry.path();
        // The pair shares a stem: walk.keys is compared with walk.screen.
        golden.replace_extension(".screen");
        if (update) {
            std::ofstream(golden, std::ios::binary) << screen;
        } else {
            EXPECT_EQ(screen, readFile(golden)) << "the game no longer ends on the recorded screen";
        }
        ++replayed;
    }
    // Without this, a folder that holds no scripts would pass with nothing tested.
    EXPECT_GT(replayed, 0);
}
