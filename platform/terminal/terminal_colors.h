#pragma once
// The page's 24-bit colours as a terminal can show them: as they are where it
// takes 24-bit colour, else the nearest of its 256 or 16 colours.

#include <cstdint>
#include <string>
#include <string_view>

enum class ColorDepth { Direct, Palette256, Palette16 };

// COLORTERM "truecolor" or "24bit", or terminfo's RGB (or Tc) flag, says the
// terminal takes 24-bit colour; else terminfo's count of colours decides.
// colorterm may be null; terminfoColors is -1 where terminfo knows no count.
ColorDepth colorDepthOf(const char* colorterm, int terminfoColors, bool terminfoRgb);

// A colour as the terminal is to be given it: the colour itself for Direct,
// else the number of the nearest palette colour.
std::uint32_t terminalColor(std::uint32_t rgb, ColorDepth depth);
int nearest256(std::uint32_t rgb);
int nearest16(std::uint32_t rgb);

// Appends the SGR parameters (without CSI or 'm') that set a terminal colour
// (from terminalColor) as the foreground or the background.
void appendColorParameters(std::string& out, std::uint32_t color, bool background, ColorDepth depth);
