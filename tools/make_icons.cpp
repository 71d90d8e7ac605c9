// Writes the game's icon in the hicolor sizes of a desktop icon theme:
//
//   gravemire-icons DIR   ->   DIR/NxN/apps/gravemire.png for N = 16 ... 256

#include <array>
#include <filesystem>
#include <iostream>
#include <string>

#include "shell/icon.h"
#include "tools/png_writer.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: gravemire-icons DIR\n";
        return 2;
    }
    constexpr std::array kSizes{16, 32, 48, 64, 128, 256};
    for (const int size : kSizes) {
        const std::string edge = std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / (edge + "x" + edge) / "apps";
        std::error_code failed;
        std::filesystem::create_directories(dir, failed);
        const std::string file = (dir / "gravemire.png").string();
        if (failed || !writePng(file, size, size, iconPixels(size / kIconSize), true)) {
            std::cerr << "gravemire-icons: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
