// The blocks of the browser's recordings while a game is played: deflate's
// stored blocks, which need no compressor. The page compresses a recording
// whole once its game has ended (see recordingFileOf in recording_file.h), with
// the browser's own deflate, which cannot flush a stream between blocks.

#include <algorithm>

#include "platform/recording/recording_file.h"

struct BlockWriter::Stream {};

BlockWriter::BlockWriter() : stream_(std::make_unique<Stream>()) {}

BlockWriter::~BlockWriter() = default;

std::string BlockWriter::block(std::string_view events, bool last) {
    std::string data;
    constexpr std::size_t kLongestStored = 0xFFFF;
    do {
        const std::size_t length = std::min(events.size(), kLongestStored);
        const bool final = last && length == events.size();
        // The block's three header bits, then LEN and its complement, byte-aligned.
        data += static_cast<char>(final ? 1 : 0);
        data += static_cast<char>(length & 0xFF);
        data += static_cast<char>(length >> 8);
        data += static_cast<char>(~length & 0xFF);
        data += static_cast<char>((~length >> 8) & 0xFF);
        data.append(events.substr(0, length));
        events.remove_prefix(length);
    } while (!events.empty());
    return recordingBlock(data, last);
}
