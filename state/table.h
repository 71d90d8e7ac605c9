#pragma once
// Finding a row in one of the game's tables.

#include <algorithm>
#include <array>
#include <cstddef>

// The first row whose column holds the value, nullptr when none does.
template <typename Row, std::size_t N, typename Column, typename Value>
constexpr const Row* rowWhere(const std::array<Row, N>& rows, Column Row::*column, const Value& value) {
    const auto row = std::ranges::find(rows, value, column);
    return row != rows.end() ? &*row : nullptr;
}
