#pragma once
// The small text helpers many screens share.

#include <string>
#include <string_view>

// Text with leading and trailing spaces removed.
std::string trimSpaces(std::string_view text);
// A number as text without padding: "3", "-3".
std::string numberText(int n);
// A bonus reads "+0" or "+3", a malus "-3".
std::string signedNumberText(int n);
// Upper-case ASCII letters; other bytes unchanged.
std::string toUpperAscii(std::string_view text);
