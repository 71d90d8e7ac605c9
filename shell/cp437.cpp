/*
 * Converts single characters within ASCII, giving '?' or -1 for the rest, and copies strings
 * unchanged.
 */
#include "shell/cp437.h"
char32_t cp437ToUnicode(std::uint8_t c) { return c < 128 ? c : U'?'; }
int unicodeToCp437(char32_t c) { return c >= 32 && c < 127 ? (int)c : -1; }
std::string cp437ToUtf8(std::string_view s) { return std::string(s); }
std::string utf8ToCp437(std::string_view s) { return std::string(s); }
