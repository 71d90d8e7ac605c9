#pragma once
// Every tile code: how the map view draws it and the colour of its square on the
// mini-map and the full map.

#include <array>
#include <cstdint>

#include "catalog/map_look.h"
#include "state/records.h"
#include "state/table.h"

struct TileRow {
    std::int32_t code;
    MapLook look;
    std::uint32_t mapColor;
};

inline constexpr std::array kTiles = std::to_array<TileRow>({
    {TileCode::Wall, {'\xB2', 0xD2B48C}, 0xFFFFFF},
    {TileCode::SecretWall, {'\xB2', 0xD2B48C}, 0xFFFFFF},
    {TileCode::Floor, {'\xF9', 0xFFFFFF}, 0x808069},
    {TileCode::StairsUp, {'\xAE', 0xFFFF00}, 0xFF8000},
    {TileCode::StairsDown, {'\xAF', 0xFFFF00}, 0xFF8000},
    {TileCode::DoorClosedNS, {'\xCD', 0xCD853F}, 0xD2B48C},
    {TileCode::DoorClosedEW, {'\xBA', 0xCD853F}, 0xD2B48C},
    {TileCode::DoorOpenEW, {'\x60', 0xCD853F}, 0x808069},
    {TileCode::DoorOpenNS, {'\x60', 0xCD853F}, 0x808069},
    {TileCode::Water, {'\xB2', 0x0000FF}, 0x0000FF},
});

// The row of a tile code, nullptr for a code that is no tile.
constexpr const TileRow* tileRow(int code) { return rowWhere(kTiles, &TileRow::code, code); }
