/*
 * Checks sha256 on whole texts, and the Sha256 class on a text given in pieces, against known
 * digests in hex.
 */
#include "state/checksum.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string hashOf(std::string_view text) {
    return digestText(sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

}  // namespace

// The published test vectors, and one text fed in pieces that cross the blocks.
TEST(Checksum, Sha256GivesThePublishedDigests) {
    EXPECT_EQ(hashOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hashOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes fit one 64-byte block, but the end mark and 8-byte length do not fit beside
    // them, so padding needs a second.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(hashOf(twoBlocks), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    const std::string million(1'000'000, 'a');
    Sha256 pieces;
    // 999 is no multiple of 64, so pieces end within blocks; the last holds one byte.
    for (std::size_t at = 0; at < million.size(); at += 999)
        pieces.add({reinterpret_cast<const std::uint8_t*>(million.data()) + at,
                    std::min<std::size_t>(999, million.size() - at)});
    EXPECT_EQ(digestText(pieces.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
