// The blocks of the desktop's recordings, compressed with the system's zlib.

#include <zlib.h>

#include <array>

#include "platform/recording/recording_file.h"

struct BlockWriter::Stream {
    z_stream z{};
    // Set only when deflateInit2 succeeded, so that the destructor ends no stream that was never
    // set up.
    bool ok = false;
};

BlockWriter::BlockWriter() : stream_(std::make_unique<Stream>()) {
    stream_->ok = deflateInit2(&stream_->z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) == Z_OK;
}

BlockWriter::~BlockWriter() {
    if (stream_->ok) deflateEnd(&stream_->z);
}

std::string BlockWriter::block(std::string_view events, bool last) {
    std::string data;
    z_stream& z = stream_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(events.data()));
    z.avail_in = static_cast<uInt>(events.size());
    std::array<char, 1 << 14> buffer{};
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        const int r = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        data.append(buffer.data(), buffer.size() - z.avail_out);
        // A sync flush is complete only when the input is used up and deflate left room in the
        // buffer; a full buffer may mean more output is waiting, so the loop runs again. The last
        // block runs until zlib reports the stream's end.
        if (last ? r == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) break;
        if (r != Z_OK && r != Z_BUF_ERROR) break;
    }
    return recordingBlock(data, last);
}
