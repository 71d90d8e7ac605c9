// A libFuzzer target over the save-pair loader. An input is a level file
// followed by a player file: its first 1,213,844 bytes and the rest, so a real
// save pair is one input. Every input must be refused, or load into a game that
// the soak's invariants accept and that the map view can draw, as the game
// does after every load, and that saves again byte for byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "display/map_view.h"
#include "items/underfoot.h"
#include "platform/headless/headless_backend.h"
#include "platform/screen.h"
#include "shell/startup.h"
#include "state/records.h"
#include "state/save_files.h"
#include "tools/game_invariants.h"
#include "tools/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

HeadlessBackend headless;
std::optional<ScratchDirectory> work;  // removed when the fuzzer exits
fs::path startDirectory;

// The loader reads the working directory; the fuzzer's own paths are relative to where it started.
class InWorkDirectory {
public:
    InWorkDirectory() { fs::current_path(work->path()); }
    ~InWorkDirectory() { fs::current_path(startDirectory); }
    InWorkDirectory(const InWorkDirectory&) = delete;
    InWorkDirectory& operator=(const InWorkDirectory&) = delete;
};

void writeFile(const char* path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startDirectory = fs::current_path();
    try {
        work.emplace(ScratchDirectory::inMemory(), "gravemire-fuzz");
    } catch (const std::exception&) {
        std::cerr << "gravemire-fuzz-load: cannot make a work directory\n";
        std::exit(2);
    }
    fs::current_path(startDirectory);
    resetProgramState();
    installBackend(&headless);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InWorkDirectory inWork;
    const std::size_t levelBytes = std::min(size, sizeof(Level));
    writeFile(kLevelSaveFile, data, levelBytes);
    writeFile(kPlayerSaveFile, data + levelBytes, size - levelBytes);
    // A load replaces both records or neither, so what the last input left needs no clearing.
    if (loadGame() == 1) {
        if (const std::string broken = brokenInvariant(); !broken.empty()) {
            std::cerr << "gravemire-fuzz-load: a loaded game breaks an invariant: " << broken << "\n";
            std::abort();
        }
        // What loads saves again as the very same pair.
        if (saveGame() != 1 || fileBytes(kLevelSaveFile) != std::vector<char>(data, data + levelBytes) ||
            fileBytes(kPlayerSaveFile) != std::vector<char>(data + levelBytes, data + size)) {
            std::cerr << "gravemire-fuzz-load: a loaded game does not save again byte for byte\n";
            std::abort();
        }
        refreshView();
    }
    return 0;
}
