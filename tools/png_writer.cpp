/*
 * Builds a PNG in memory and writes it out in one piece. Pixels become rows of bytes, the rows are
 * wrapped in a zlib stream without compression, and each part goes into a chunk with its length
 * and checksum. A page takes the same path as any other picture, with its fixed size and no alpha.
 */
#include "tools/png_writer.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/screen.h"

namespace {

// The register is inverted on entry and on exit, so passing an earlier result as crc carries the
// sum on over more data. The table is built once, on the first call.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, but the checksum covers the type as well, so the two are
// joined before it is taken. Type must have four characters.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, crc32(body.data(), body.size()));
}

// zlib stream of stored (uncompressed) deflate blocks: simple and always valid.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
    // Deflate with a 32K window. Read as one number the two bytes must divide by 31: 0x7801 is
    // 30721, or 31 times 991.
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t pos = 0;
    // The body runs at least once, so even empty input gets the final block a stream must have.
    do {
        // A stored block has 16 bits for its length. 100000 bytes become blocks of 65535 and
        // 34465, and only the second is marked last.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(n & 0xFF));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                   raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes. Reducing at each step keeps both sums below 65521, so b
    // fits the upper 16 bits.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, (b << 16) | a);
    return out;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels, bool alpha) {
    // The product is taken in size_t, where it cannot overflow an int, and the exact match keeps
    // the pixel index below in range.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    const std::size_t channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> raw;
    // Each row has one filter byte before its pixels: 16 by 16 with alpha needs 16 * (1 + 64) =
    // 1040 bytes.
    raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * channels));
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = pixels[at++];
            raw.push_back(static_cast<std::uint8_t>(c >> 16));
            raw.push_back(static_cast<std::uint8_t>(c >> 8));
            raw.push_back(static_cast<std::uint8_t>(c));
            if (alpha) raw.push_back(static_cast<std::uint8_t>(c >> 24));
        }
    }
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, static_cast<std::uint8_t>(alpha ? 6 : 2), 0, 0, 0});  // 8-bit RGB or RGBA
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
}

bool writePng(const std::string& path, const Page& page) {
    return writePng(path, kPageWidth, kPageHeight, page.pixels, false);
}
