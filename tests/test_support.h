#pragma once
// A fresh program for each test: records, settings, message history and screen
// reset, a headless back end with an empty key script, a fixed seed.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/screen.h"
#include "shell/startup.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/settings.h"
#include "tools/scratch_directory.h"

class GameTest : public ::testing::Test {
protected:
    // A game takes the lock of its save folder, and ctest runs tests side by
    // side: each test plays in a folder of its own.
    ScratchDirectory saveFolder_{ScratchDirectory::inMemory()};

    void SetUp() override {
        resetProgramState();
        installBackend(&keys);
        seedRandom(12345);
    }
    void TearDown() override { installBackend(nullptr); }

    // Every map cell Wall except an open rectangle of Floor, player in it.
    static void openMap(int x1, int y1, int x2, int y2) {
        clearLevel();
        for (int x = x1; x <= x2; ++x)
            for (int y = y1; y <= y2; ++y) level.tiles[cellIndex(x, y)] = TileCode::Floor;
    }

    HeadlessBackend keys;
};

// An item built by hand: category, type, stored name and the words that matter.
// A file's bytes as they stand, "" for a file that cannot be read.
inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline Item made(int category, int typeId, std::string_view name, std::initializer_list<std::pair<int, int>> words) {
    Item item{};
    item.category = category;
    item.typeId = typeId;
    setItemName(item, name);
    for (const auto& [index, value] : words) item.props[index] = value;
    return item;
}

// An item of a category with one weight word set, as noise and sight read it.
inline Item itemOf(std::int32_t category, int weightWord, std::int32_t weight) {
    return made(category, 1, "", {{weightWord, weight}});
}

// A burning light: turns of fuel left and the radius it lights.
inline Item lantern(std::int32_t turnsLeft, std::int32_t radius) {
    return made(ItemCategory::Light, 51, "",
                {{word::light::weight, 1}, {word::light::turnsLeft, turnsLeft}, {word::light::lightRadius, radius}});
}

// Runs a call that must end the program, returning its exit code, or -1 if it returned.
template <typename F>
int exitCodeOf(F&& call) {
    try {
        call();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return -1;
}

// One randomRange(1, hi) draw a test wants to come out as value (0: any value).
struct Draw {
    int hi;
    int value;
};

// A seed whose first draws come out as given, so a test can set the roll a rule makes.
inline std::uint32_t seedForDraws(const std::vector<Draw>& draws) {
    for (std::uint32_t seed = 1; seed < 100'000'000; ++seed) {
        seedRandom(seed);
        bool all = true;
        for (const Draw& d : draws) {
            const int value = randomRange(1, d.hi);
            if (d.value != 0 && value != d.value) {
                all = false;
                break;
            }
        }
        if (all) return seed;
    }
    ADD_FAILURE() << "no seed gives these draws";
    return 0;
}
