#pragma once
// The soak's keys and how often each is drawn. The list is the soak's own (the
// screens that read their own keys want Esc, Enter and letters too); a test
// checks that every key of the command table is on it.

#include <array>
#include <string_view>

#include "platform/screen.h"

struct WeightedKey {
    std::string_view key;
    int weight;
};

// Mostly steps, and runs now and then; every command now and then; Esc, Enter,
// Space and letters for the screens that read their own keys; quitting rarely,
// so that games last.
// clang-format off
inline constexpr std::array<WeightedKey, 58> kSoakKeys{{
    {key::Up, 700},   {key::Down, 700},  {key::Left, 700}, {key::Right, 700}, {key::Home, 400}, {key::End, 400},
    {key::PgUp, 400}, {key::PgDn, 400},  {"<", 60},        {">", 60},         {"?", 15},        {"c", 40},
    {"d", 30},        {"o", 50},         {"b", 50},        {"g", 80},         {"i", 80},        {"p", 15},
    {"s", 60},        {"t", 80},         {"v", 15},        {"x", 15},         {"z", 50},        {"D", 40},
    {"H", 10},        {"S", 5},          {"R", 20},        {"W", 30},         {"+", 5},         {"-", 5},
    {"1", 80},        {"2", 30},         {"3", 5},         {"4", 50},         {"5", 5},         {"6", 5},
    {key::Esc, 150},  {key::Enter, 200}, {" ", 80},        {"a", 40},         {"e", 40},        {"r", 30},
    {"u", 30},        {"w", 30},         {"y", 20},        {"Q", 2},          {key::F12, 1},
    {key::RunUp, 40}, {key::RunDown, 40}, {key::RunLeft, 40}, {key::RunRight, 40},
    {key::RunHome, 25}, {key::RunEnd, 25}, {key::RunPgUp, 25}, {key::RunPgDn, 25},
    {key::History, 10}, {"\xFF;" /* F1 */, 10}, {key::Close, 2},
}};
// clang-format on
