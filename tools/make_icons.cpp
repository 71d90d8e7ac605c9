// Writes the game's icon in the given sizes of a desktop icon theme (the build
// names the hicolor sizes it installs), or as one Windows icon file holding
// the sizes given (tools/windows.sh puts it into the executable):
//
//   gravemire-icons DIR SIZE...         ->   DIR/NxN/apps/gravemire.png for each SIZE N
//   gravemire-icons --ico FILE SIZE...  ->   FILE, an .ico of those sizes

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One image of an icon file: a 32-bit bitmap, bottom row first, with its
// transparency mask after it (a set bit for each transparent pixel).
std::vector<std::uint8_t> iconImage(int size) {
    const std::vector<std::uint32_t> pixels = iconPixels(size / kIconSize);
    const auto edge = static_cast<std::uint32_t>(size);
    const std::uint32_t maskRow = (edge + 31) / 32 * 4;
    std::vector<std::uint8_t> image;
    put32(image, 40);                             // the size of this header
    put32(image, edge);                           // width
    put32(image, 2 * edge);                       // height: the colours and the mask
    put16(image, 1);                              // planes
    put16(image, 32);                             // bits per pixel
    for (int i = 0; i < 6; ++i) put32(image, 0);  // no compression, sizes and palette left to the reader
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) put32(image, pixels[static_cast<std::size_t>(y * size + x)]);
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskRow, 0);
        for (int x = 0; x < size; ++x)
            if ((pixels[static_cast<std::size_t>(y * size + x)] >> 24) == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        image.insert(image.end(), row.begin(), row.end());
    }
    return image;
}

bool writeIconFile(const std::string& path, const std::vector<int>& sizes) {
    std::vector<std::vector<std::uint8_t>> images;
    for (const int size : sizes) images.push_back(iconImage(size));
    std::vector<std::uint8_t> file;
    put16(file, 0);
    put16(file, 1);  // an icon, not a cursor
    put16(file, static_cast<unsigned>(images.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        file.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));  // 0 stands for 256
        file.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        file.push_back(0);  // no palette
        file.push_back(0);
        put16(file, 1);
        put16(file, 32);
        put32(file, static_cast<std::uint32_t>(images[i].size()));
        put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::vector<std::uint8_t>& image : images) file.insert(file.end(), image.begin(), image.end());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool iconFile = argc > 1 && std::string_view(argv[1]) == "--ico";
    const int first = iconFile ? 2 : 1;
    if (argc < first + 2) {
        std::cerr << "usage: gravemire-icons DIR SIZE...\n       gravemire-icons --ico FILE SIZE...\n";
        return 2;
    }
    std::vector<int> sizes;
    for (int i = first + 1; i < argc; ++i) {
        const std::optional<int> size = iconSize(argv[i]);
        // An icon file has one byte for the size, 0 standing for 256.
        if (size && iconFile && *size > 256) {
            std::cerr << "gravemire-icons: an icon file holds sizes up to 256, not " << *size << "\n";
            return 2;
        }
        if (!size) {
            std::cerr << "gravemire-icons: bad icon size '" << argv[i] << "': a size is a multiple of " << kIconSize
                      << " from " << kIconSize << " to " << kLargestIcon << "\n";
            return 2;
        }
        sizes.push_back(*size);
    }
    if (iconFile) {
        if (writeIconFile(argv[first], sizes)) return 0;
        std::cerr << "gravemire-icons: cannot write " << argv[first] << "\n";
        return 1;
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
