#pragma once
// Code page 437 <-> Unicode, for typed text and for reading a page back as text.

#include <cstdint>
#include <string>
#include <string_view>

char32_t cp437ToUnicode(std::uint8_t code);
// The CP437 byte that shows this code point, or -1 when none does.
int unicodeToCp437(char32_t codePoint);
std::string cp437ToUtf8(std::string_view cp437);
// Decodes UTF-8 and keeps the characters that have a CP437 glyph; drops the rest.
std::string utf8ToCp437(std::string_view utf8);
