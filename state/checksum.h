#pragma once
// SHA-256, for the save journal to name exactly the files it protects: a file
// that merely has the right size, or the pair of another game, does not pass.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void add(std::span<const std::uint8_t> bytes);
    Digest finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
};

Digest sha256(std::span<const std::uint8_t> bytes);

// 64 lower-case hex digits.
std::string digestText(const Digest& digest);
