// The recording reader's own inflater gives what zlib's gives, and tells a
// stream cut short from one that is damaged.

#include "platform/recording/raw_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Raw deflate at the level and strategy given, flushed (Z_SYNC_FLUSH) after each part.
std::string deflated(const std::vector<std::string>& parts, int level, int strategy = Z_DEFAULT_STRATEGY) {
    // Zeroed so that zlib finds null allocator hooks and uses its own.
    z_stream z{};
    // Negative window bits ask for raw deflate, without the zlib header and checksum, which is the
    // form inflateRaw reads.
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 9, strategy), Z_OK);
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // zlib's input pointer is not const by default, but deflate only reads through it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(parts[i].data()));
        z.avail_in = static_cast<uInt>(parts[i].size());
        const bool last = i + 1 == parts.size();
        int r = Z_OK;
        // One call may not fit its output into the buffer. The last part is repeated until zlib
        // reports the end of the stream; an earlier one for as long as the buffer came back full,
        // since more may then be waiting.
        do {
            char buffer[4096];
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            r = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (last ? r != Z_STREAM_END : z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// Bytes like a recording's events: runs of a few common tokens and small numbers.
std::string eventsLike(std::mt19937& random, std::size_t size) {
    // Six picks in ten add a pair of small bytes, three a run of up to 29 equal letters, one an
    // arbitrary byte. A run can overshoot, so the result has at least the asked size, not exactly
    // that.
    std::string s;
    while (s.size() < size) {
        const unsigned pick = random() % 10;
        if (pick < 6) {
            s += static_cast<char>(random() % 12);
            s += static_cast<char>(random() % 40);
        } else if (pick < 9) {
            s.append(random() % 30, static_cast<char>('a' + random() % 3));
        } else {
            s += static_cast<char>(random() & 0xFF);
        }
    }
    return s;
}

TEST(RawInflate, GivesWhatZlibDeflatedAtEveryLevelAndStrategy) {
    std::mt19937 random(7);
    const std::string long_ = eventsLike(random, 200000);
    struct Case {
        const char* name;
        int level;
        int strategy;
    };
    for (const Case c :
         {Case{"stored", 0, Z_DEFAULT_STRATEGY}, Case{"fast", 1, Z_DEFAULT_STRATEGY},
          Case{"default", 6, Z_DEFAULT_STRATEGY}, Case{"best", 9, Z_DEFAULT_STRATEGY}, Case{"fixed codes", 9, Z_FIXED},
          Case{"Huffman only", 9, Z_HUFFMAN_ONLY}, Case{"runs", 9, Z_RLE}}) {
        // One part, many flushed parts (as the recorder's blocks), and empty parts.
        for (const std::vector<std::string>& parts :
             {std::vector<std::string>{long_}, std::vector<std::string>{"", ""},
              std::vector<std::string>{long_.substr(0, 10), "", long_.substr(10, 70000), long_.substr(70000)}}) {
            // Joined from the parts instead of taken from long_, because the last two slices
            // overlap: one ends at 70010, the next starts at 70000.
            std::string whole;
            for (const std::string& p : parts) whole += p;
            const std::string in = deflated(parts, c.level, c.strategy);
            std::string out;
            const Inflated r = inflateRaw(in, out, 1u << 24);
            EXPECT_EQ(r.end, InflateEnd::Ended) << c.name;
            // The inflater must stop exactly at the end of the stream and count each input byte.
            EXPECT_EQ(r.used, in.size()) << c.name;
            // A plain comparison keeps a failure from printing some 200,000 bytes.
            EXPECT_TRUE(out == whole) << c.name << ": " << out.size() << " bytes instead of " << whole.size();
        }
    }
}

TEST(RawInflate, AStreamCutAnywhereIsCutShortAndGivesAPrefix) {
    std::mt19937 random(11);
    const std::string whole = eventsLike(random, 3000);
    const std::string in = deflated({whole.substr(0, 1000), whole.substr(1000)}, 9);
    // Starts with no input at all and stops one byte short of the whole. One cut falls right after
    // the flush, where the blocks so far are complete; lacking a final block, that is still cut
    // short.
    for (std::size_t cut = 0; cut < in.size(); ++cut) {
        std::string out;
        const Inflated r = inflateRaw(std::string_view(in).substr(0, cut), out, 1u << 24);
        ASSERT_EQ(r.end, InflateEnd::CutShort) << "cut at " << cut;
        ASSERT_EQ(whole.substr(0, out.size()), out) << "cut at " << cut;
    }
}

TEST(RawInflate, DamageNeverReadsOutsideTheBytesAndIsToldOrCutShort) {
    std::mt19937 random(13);
    const std::string whole = eventsLike(random, 5000);
    const std::string in = deflated({whole}, 9);
    int damaged = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string bad = in;
        // The mask runs from 1 to 255 and is never 0, so the byte really changes.
        bad[random() % bad.size()] ^= static_cast<char>(1 + random() % 255);
        std::string out;
        const Inflated r = inflateRaw(bad, out, 1u << 20);
        EXPECT_LE(r.used, bad.size());
        // Not every change can be noticed: an altered literal may still decode as a valid stream.
        // So only a minimum number of detections is asked for.
        if (r.end == InflateEnd::Damaged) ++damaged;
    }
    EXPECT_GT(damaged, 100);
    // Hand-made faults: a block type of 3, a stored length whose complement is wrong,
    // a distance before the start.
    for (const std::string& bad :
         {std::string("\x07", 1), std::string("\x01\x05\x00\x00\x00", 5), std::string("\x03\x02\x00", 3)}) {
        // In the third, the bits after the header 03 give a fixed code for length 3 and then
        // distance 1, with nothing yet written to copy from.
        std::string out;
        EXPECT_EQ(inflateRaw(bad, out, 1u << 20).end, InflateEnd::Damaged);
    }
}

TEST(RawInflate, StopsAtTheLimit) {
    const std::string in = deflated({std::string(100000, 'x')}, 9);
    std::string out;
    EXPECT_EQ(inflateRaw(in, out, 5000).end, InflateEnd::TooLarge);
    // A single match can add up to 258 bytes, so the limit has to hold within a match, not just
    // between matches.
    EXPECT_LE(out.size(), 5000u);
}

// The empty view has a null data pointer, for which zlib returns its starting value, 0.
TEST(RawInflate, CrcIsZlibs) {
    std::mt19937 random(17);
    const std::string bytes = eventsLike(random, 1000);
    for (const std::string_view b : {std::string_view(), std::string_view(bytes), std::string_view("GRVREC")})
        EXPECT_EQ(crc32Of(b), crc32(0L, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size())));
}

}  // namespace
