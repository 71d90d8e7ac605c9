#pragma once
// Writes a page as a PNG file for the scripted runner, and the icons at build time.

#include <cstdint>
#include <span>
#include <string>

struct Page;

bool writePng(const std::string& path, const Page& page);
// Any picture of 0xRRGGBB pixels row by row, or 0xAARRGGBB with alpha.
bool writePng(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels, bool alpha);
