#pragma once
// The ten-line message box and the small text helpers many screens share.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kMessageHistory = 10;
inline constexpr std::size_t kMessageLength = 53;

void postMessage(std::string_view text);
void drawFrame(std::uint32_t color, int top, int left, int width, int height);
void printCentered(int row, std::string_view text);
void showNotice(std::string_view text);

// Entry 1 (newest) at index 0; empty texts where nothing was posted yet.
const std::array<std::string, kMessageHistory>& messageHistory();
void clearMessageHistory();

// Text with leading and trailing spaces removed.
std::string trimSpaces(std::string_view text);
// A number as text without padding: "3", "-3".
std::string numberText(int n);
// A bonus reads "+0" or "+3", a malus "-3".
std::string signedNumberText(int n);
// Upper-case ASCII letters; other bytes unchanged.
std::string toUpperAscii(std::string_view text);
