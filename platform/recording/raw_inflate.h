#pragma once
// A raw deflate stream (RFC 1951) inflated whole, with no library: the same
// reader in every build, the browser's included, so that a recording is judged
// alike everywhere. Written for untrusted bytes: every length, code and
// distance is checked before it is used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class InflateEnd {
    Ended,     // the final block ended
    CutShort,  // the bytes ran out before the final block ended
    Damaged,   // the bytes are not deflate data
    TooLarge,  // the output grew beyond the limit
};

struct Inflated {
    InflateEnd end = InflateEnd::Damaged;
    std::size_t used = 0;  // bytes of input up to the end of the final block, when it ended
};

// Appends what the stream holds to out (as far as it goes when cut short).
Inflated inflateRaw(std::string_view in, std::string& out, std::size_t limit);

// The CRC-32 of zlib and PNG (polynomial 0xEDB88320).
std::uint32_t crc32Of(std::string_view bytes);
