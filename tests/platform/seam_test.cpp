// The platform floor includes nothing of the game, and no game code includes SDL:
// a back end can be swapped, and a test sees the whole game without a window.
// Every include runs down the floors of tools/floors.txt or along one, to a folder
// listed before its own, so no folders include each other round a cycle.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// Each folder of tools/floors.txt with its place: the bottom floor first, and
// on a floor in the order listed. A folder includes only folders placed before it.
std::map<std::string, int> floorsOfFolders() {
    std::ifstream in(kRoot / "tools" / "floors.txt");
    std::map<std::string, int> places;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string folder; words >> folder;) places.emplace(folder, static_cast<int>(places.size()));
    }
    return places;
}

// The files directly in the folder, not in its subfolders (they stand on floors of their own).
std::vector<fs::path> filesOf(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kRoot / folder)) {
        const fs::path& p = entry.path();
        if (p.extension() == ".h" || p.extension() == ".cpp") files.push_back(p);
    }
    return files;
}

// The folder of the game file a quoted include names, empty for anything else.
std::string folderIncluded(const std::string& name) {
    if (name.size() < 2 || name.front() != '"') return {};
    const fs::path target = name.substr(1, name.find('"', 1) - 1);
    if (!fs::exists(kRoot / target)) return {};
    return target.parent_path().generic_string();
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
    std::vector<std::string> folders{"tools"};
    for (const auto& [folder, floor] : floorsOfFolders()) folders.push_back(folder);
    for (const std::string& folder : folders) {
        for (const fs::path& file : sourcesIn(kRoot / folder)) {
            if (onThePlatform(file)) continue;
            for (const std::string& name : includesOf(file))
                EXPECT_EQ(name.find("SDL"), std::string::npos) << file << " includes " << name;
        }
    }
}

TEST(Floors, EveryIncludeRunsDownOrAlongAFloor) {
    const std::map<std::string, int> places = floorsOfFolders();
    ASSERT_GT(places.size(), 5u);
    for (const auto& [folder, place] : places) {
        const std::vector<fs::path> files = filesOf(folder);
        EXPECT_FALSE(files.empty()) << folder << " is listed but holds no code";
        for (const fs::path& file : files)
            for (const std::string& name : includesOf(file)) {
                const std::string target = folderIncluded(name);
                if (target.empty() || target == folder) continue;
                const auto to = places.find(target);
                ASSERT_NE(to, places.end()) << file << " includes " << name << " from a folder on no floor";
                EXPECT_LT(to->second, place) << file << " includes " << name << ", up against tools/floors.txt";
            }
    }
}

// Every folder of the game stands on a floor: a new one is placed there before it is used.
TEST(Floors, EveryFolderOfCodeHasAFloor) {
    const std::map<std::string, int> floors = floorsOfFolders();
    for (const auto& entry : fs::directory_iterator(kRoot)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name.front() == '.' || name.rfind("build", 0) == 0) continue;
        if (name == "tests" || name == "tools" || name == "bench" || name == "packaging" || name == "docs") continue;
        EXPECT_TRUE(floors.contains(name)) << name << "/ is on no floor of tools/floors.txt";
    }
}

}  // namespace
