/*
 * Decodes a raw deflate stream into a string, and computes CRC-32 checksums. An Inflater reads the
 * input bit by bit, block after block; compressed blocks first build their Huffman tables and then
 * share one loop that writes literals and copies earlier output. Trouble at any depth is thrown as
 * one of three empty types, which inflateRaw turns into its result, so no exception of these types
 * leaves it. What was written before the trouble stays in the output.
 */
#include "platform/recording/raw_inflate.h"

#include <array>

namespace {

constexpr int kMaxBits = 15;
// The most symbols a dynamic block may declare. The fixed code spans 288 length symbols, which is
// why Code::symbol is larger.
constexpr int kLengthCodes = 286, kDistanceCodes = 30;

struct OutOfInput {};
struct Damage {};
struct Full {};

// Canonical Huffman codes as counts of each length and the symbols in code order.
struct Code {
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::array<std::uint16_t, 288> symbol{};
};

// False for a code with more codes than its lengths allow, or with fewer,
// unless it has just one code: inflating then stops on the unused code.
bool build(Code& code, const std::uint8_t* lengths, int n) {
    code.count.fill(0);
    // Count 0 collects the symbols that have no code; the loops below start at length 1 to pass
    // them over.
    for (int s = 0; s < n; ++s) ++code.count[lengths[s]];
    if (code.count[0] == n) return true;  // no codes: fine until one is needed
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        // left is the number of codes still free at this length: it doubles with each further bit
        // and shrinks by the codes used. Below 0 the lengths claim more codes than exist.
        left <<= 1;
        left -= code.count[len];
        if (left < 0) return false;
    }
    std::array<std::uint16_t, kMaxBits + 1> offsets{};
    // Each length's symbols start where the shorter ones end. Lengths 2, 1, 0, 2 for symbols 0 to
    // 3 give offsets 0 and 1 for lengths 1 and 2, and the symbol list 1, 0, 3.
    for (int len = 1; len < kMaxBits; ++len) offsets[len + 1] = offsets[len] + code.count[len];
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) code.symbol[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
    // The table is already filled here, so it can be used even when the result is false; fixed()
    // depends on that.
    return left == 0 || n - code.count[0] == 1;
}

class Inflater {
public:
    Inflater(std::string_view in, std::string& out, std::size_t limit) : in_(in), out_(out), limit_(limit) {}

    // Throws OutOfInput, Damage or Full.
    void run() {
        for (bool last = false; !last;) {
            // The final-block bit comes before the two type bits, so the order of these reads is
            // fixed.
            last = bits(1) == 1;
            switch (bits(2)) {
                case 0: stored(); break;
                case 1: fixed(); break;
                case 2: dynamic(); break;
                default: throw Damage{};
            }
        }
    }
    // Counts whole bytes: one of which only some bits were needed counts as used.
    std::size_t used() const { return at_; }

private:
    // Takes the next bits, lowest first, and gives 0 without reading when need is 0. Fewer than 8
    // bits stay behind after a call, which keeps the value well within 32 bits and lets stored()
    // find the byte boundary.
    int bits(int need) {
        std::uint32_t value = bitBuffer_;
        while (bitCount_ < need) {
            if (at_ >= in_.size()) throw OutOfInput{};
            value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in_[at_++])) << bitCount_;
            bitCount_ += 8;
        }
        bitBuffer_ = value >> need;
        bitCount_ -= need;
        return static_cast<int>(value & ((1u << need) - 1));
    }

    void put(char c) {
        // The limit covers all of out, with whatever it held before the call. Output of exactly
        // limit bytes passes; the next byte throws.
        if (out_.size() >= limit_) throw Full{};
        out_ += c;
    }

    void stored() {
        // A stored block starts on a byte boundary. The bits left over belong to a byte already
        // counted in at_, so dropping them is enough.
        bitBuffer_ = 0;
        bitCount_ = 0;
        if (in_.size() - at_ < 4) throw OutOfInput{};
        const auto byteAt = [&](std::size_t i) { return static_cast<unsigned>(static_cast<std::uint8_t>(in_[i])); };
        const unsigned length = byteAt(at_) | byteAt(at_ + 1) << 8;
        const unsigned complement = byteAt(at_ + 2) | byteAt(at_ + 3) << 8;
        // A length of 5 must come as the bytes 05 00 FA FF.
        if (length != (~complement & 0xFFFFu)) throw Damage{};
        at_ += 4;
        for (unsigned i = 0; i < length; ++i) {
            // Checked byte by byte, so a block cut short still hands over the bytes that are
            // there.
            if (at_ >= in_.size()) throw OutOfInput{};
            put(in_[at_++]);
        }
    }

    // Reads a code one bit at a time, highest bit first. first is the first code of the current
    // length and index its place in the symbol list. With the list 1, 0, 3 from build's example,
    // bits 1 1 miss at length 1, then make value 3 against first 2 and index 1, which picks entry
    // 2, symbol 3.
    int decode(const Code& code) {
        int value = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            value |= bits(1);
            const int count = code.count[len];
            if (value - count < first) return code.symbol[static_cast<std::size_t>(index + (value - first))];
            index += count;
            first += count;
            first <<= 1;
            value <<= 1;
        }
        throw Damage{};  // a code no symbol has
    }

    void codes(const Code& lengths, const Code& distances) {
        static constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr std::array<std::uint16_t, 30> kDistanceBase = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr std::array<std::uint8_t, 30> kDistanceExtra = {
            0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            const int symbol = decode(lengths);
            if (symbol < 256) {
                put(static_cast<char>(symbol));
                continue;
            }
            if (symbol == 256) return;
            const int l = symbol - 257;
            // The fixed code can yield 286 and 287, which have no entry in the length tables.
            if (l >= 29) throw Damage{};
            // Symbol 265 is entry 8: base 11 with one extra bit, so a length of 11 or 12.
            const std::size_t length =
                kLengthBase[static_cast<std::size_t>(l)] + bits(kLengthExtra[static_cast<std::size_t>(l)]);
            const int d = decode(distances);
            if (d >= kDistanceCodes) throw Damage{};
            const std::size_t distance =
                kDistanceBase[static_cast<std::size_t>(d)] + bits(kDistanceExtra[static_cast<std::size_t>(d)]);
            // Only output of this stream may be copied, not what out held before the call.
            if (distance > out_.size() - start_) throw Damage{};
            // The source is found afresh as the output grows, so a copy may overlap itself:
            // distance 1 with length 5 repeats the last byte five times.
            for (std::size_t i = 0; i < length; ++i) put(out_[out_.size() - distance]);
        }
    }

    void fixed() {
        if (!fixedBuilt_) {
            std::array<std::uint8_t, 288> lengths{};
            for (int s = 0; s < 288; ++s)
                lengths[static_cast<std::size_t>(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            build(fixedLengths_, lengths.data(), 288);
            std::array<std::uint8_t, 30> distances{};
            distances.fill(5);
            // The result is ignored on purpose: 30 of the 32 five-bit codes are used, so build
            // reports an incomplete code. The two unused ones match no symbol in decode.
            build(fixedDistances_, distances.data(), 30);
            fixedBuilt_ = true;
        }
        codes(fixedLengths_, fixedDistances_);
    }

    void dynamic() {
        static constexpr std::array<std::uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
        const int nLengths = bits(5) + 257, nDistances = bits(5) + 1, nCodeLengths = bits(4) + 4;
        if (nLengths > kLengthCodes || nDistances > kDistanceCodes) throw Damage{};
        std::array<std::uint8_t, kLengthCodes + kDistanceCodes> lengths{};
        for (int i = 0; i < nCodeLengths; ++i)
            lengths[kOrder[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(bits(3));
        Code codeLengths;
        // build lets a single code pass and also a table with no codes; neither can describe the
        // lengths that follow.
        if (!build(codeLengths, lengths.data(), 19) || codeLengths.count[0] == 19) throw Damage{};
        // An incomplete code for the code lengths is damage, not a single code.
        {
            int left = 1;
            for (int len = 1; len <= kMaxBits; ++len) left = (left << 1) - codeLengths.count[len];
            if (left != 0) throw Damage{};
        }
        // The array held the code-length code until now; it is reused for the real lengths.
        lengths.fill(0);
        // Literal and distance lengths are read as one list, so a repeat may run from the first
        // into the second.
        for (int at = 0; at < nLengths + nDistances;) {
            int symbol = decode(codeLengths);
            if (symbol < 16) {
                lengths[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            int times = 0;
            if (symbol == 16) {
                // Symbol 16 repeats the length before it, and the first entry has none.
                if (at == 0) throw Damage{};
                repeated = lengths[static_cast<std::size_t>(at - 1)];
                times = 3 + bits(2);
            } else if (symbol == 17) {
                times = 3 + bits(3);
            } else {
                times = 11 + bits(7);
            }
            if (at + times > nLengths + nDistances) throw Damage{};
            while (times-- > 0) lengths[static_cast<std::size_t>(at++)] = repeated;
        }
        // A block with no end code could never end.
        if (lengths[256] == 0) throw Damage{};
        Code literals, distances;
        if (!build(literals, lengths.data(), nLengths)) throw Damage{};
        // Distances with no codes at all pass, for a block of literals only; a copy in such a
        // block then fails in decode.
        if (!build(distances, lengths.data() + nLengths, nDistances)) throw Damage{};
        codes(literals, distances);
    }

    std::string_view in_;
    std::string& out_;
    std::size_t limit_;
    std::size_t start_ = out_.size();  // a distance reaches no further back than this
    std::size_t at_ = 0;
    std::uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    Code fixedLengths_, fixedDistances_;
    bool fixedBuilt_ = false;
};

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Eight steps, one for each bit of the index: 128 is shifted down to 1 in seven, and the
        // eighth makes it 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

}  // namespace

Inflated inflateRaw(std::string_view in, std::string& out, std::size_t limit) {
    Inflater inflater(in, out, limit);
    try {
        inflater.run();
    } catch (const OutOfInput&) {
        // Running out means the whole input was taken, even where a stored block's header was too
        // short to be read.
        return {InflateEnd::CutShort, in.size()};
    } catch (const Damage&) {
        return {InflateEnd::Damaged, inflater.used()};
    } catch (const Full&) {
        return {InflateEnd::TooLarge, inflater.used()};
    }
    return {InflateEnd::Ended, inflater.used()};
}

std::uint32_t crc32Of(std::string_view bytes) {
    // Starting from all ones makes leading zero bytes count. The inversion at the end brings empty
    // input to 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) c = kCrcTable[(c ^ static_cast<std::uint8_t>(b)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
