// The platform floor includes nothing of the game, and no game code includes SDL:
// a back end can be swapped, and a test sees the whole game without a window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = GRAVEMIRE_SOURCE_DIR;

// What each #include of a source file names, with its quotes or angle brackets.
std::vector<std::string> includesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        constexpr std::string_view kInclude = "#include ";
        if (line.rfind(kInclude, 0) == 0) names.push_back(line.substr(kInclude.size()));
    }
    return names;
}

std::vector<fs::path> sourcesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& p = entry.path();
        if (p.extension() == ".h" || p.extension() == ".cpp") files.push_back(p);
    }
    return files;
}

bool onThePlatform(const fs::path& file) {
    const std::string relative = fs::relative(file, kRoot).generic_string();
    return relative.rfind("platform/", 0) == 0;
}

TEST(PlatformSeam, ThePlatformIncludesNothingOfTheGame) {
    const std::vector<fs::path> files = sourcesIn(kRoot / "platform");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files)
        for (const std::string& name : includesOf(file)) {
            if (name.front() == '"') {
                EXPECT_EQ(name.rfind("\"platform/", 0), 0u) << file << " includes " << name;
            }
        }
}

TEST(PlatformSeam, NoGameCodeIncludesSdl) {
    for (const char* folder :
         {"platform", "state", "shell", "display", "dungeon", "items", "character", "monsters", "actions", "tools"}) {
        for (const fs::path& file : sourcesIn(kRoot / folder)) {
            if (onThePlatform(file)) continue;
            for (const std::string& name : includesOf(file))
                EXPECT_EQ(name.find("SDL"), std::string::npos) << file << " includes " << name;
        }
    }
}

}  // namespace
