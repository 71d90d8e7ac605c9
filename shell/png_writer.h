#pragma once
// Writes a page as a PNG file, for scripted runs and for looking at a screen.

#include <string>

struct Page;

bool writePng(const std::string& path, const Page& page);
