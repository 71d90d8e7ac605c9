// Writes the game's icon in the given sizes of a desktop icon theme (the build
// names the hicolor sizes it installs):
//
//   gravemire-icons DIR SIZE...   ->   DIR/NxN/apps/gravemire.png for each SIZE N

#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/icon.h"
#include "tools/png_writer.h"

namespace {

// The icon is drawn at a whole-number scale; beyond this no theme asks for more.
constexpr int kLargestIcon = 1024;

// An icon size as written on the command line, if it is one the icon can be drawn at.
std::optional<int> iconSize(std::string_view text) {
    int size = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (size < kIconSize || size > kLargestIcon || size % kIconSize != 0) return std::nullopt;
    return size;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::cerr << "usage: gravemire-icons DIR SIZE...\n";
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        const std::optional<int> size = iconSize(argv[i]);
        if (!size) {
            std::cerr << "gravemire-icons: bad icon size '" << argv[i] << "': a size is a multiple of " << kIconSize
                      << " from " << kIconSize << " to " << kLargestIcon << "\n";
            return 2;
        }
        sizes.push_back(*size);
    }
    for (const int size : sizes) {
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
