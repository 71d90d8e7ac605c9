#pragma once
// The ten-line message box, notices, and printing an item as the screens show it.
// The small text helpers many screens share are in state/text.h.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "state/item.h"
#include "state/text.h"

inline constexpr std::size_t kMessageHistory = 10;
inline constexpr std::size_t kMessageLength = 53;
// The longer history the message log shows, kept beside the box's ten and, like them, never saved.
inline constexpr std::size_t kMessageLog = 500;

// Adds the text to the history, unless it is blank or repeats the newest entry, and redraws the box.
void postMessage(std::string_view text);
// The box with the history as it stands.
void drawMessageBox();
void drawFrame(std::uint32_t color, int top, int left, int width, int height);
void printCentered(int row, std::string_view text);
void showNotice(std::string_view text);

// Entry 1 (newest) at index 0; empty texts where nothing was posted yet.
const std::array<std::string, kMessageHistory>& messageHistory();
// What the box recorded, the oldest first, the last kMessageLog of it.
const std::deque<std::string>& messageLog();
// Clears the box's history and the log.
void clearMessageHistory();
// How many messages (blank ones aside, repeats counted) and notices have been
// shown so far: a run stops when a step tells the player anything.
std::uint64_t reportCount();

// The item's description in the item's own colour on black; nothing is set or printed for an item without one.
void printItemDescription(const Item& item);
