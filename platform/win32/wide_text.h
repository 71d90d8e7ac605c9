#pragma once
// Windows takes its names and texts in UTF-16; the game keeps UTF-8.

#include <string>
#include <string_view>

std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);
