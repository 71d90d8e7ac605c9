#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// 0x00 reads back as a space so text taken off the screen never holds a NUL.
// clang-format off
constexpr std::array<char16_t, 256> kUnicode = {
    // 0x00..0x1F: the pictures drawn in the control range
    u' ',    u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
    // 0x20..0x7F: ASCII, then the house
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'\u2302',
    // 0x80..0xAF: accented letters, currency and punctuation
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    // 0xB0..0xDF: shades, lines and blocks
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    // 0xE0..0xFF: Greek and mathematics, then the no-break space
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};
// clang-format on

struct CodeGlyph {
    char16_t codePoint;
    std::uint8_t glyph;
};

// Look-alikes a keyboard may send for a glyph that is drawn under another code point.
constexpr std::array<CodeGlyph, 6> kAlikes = {{
    {u'\u03B2', 0xE1},  // β as ß
    {u'\u03BC', 0xE6},  // Greek μ as micro sign
    {u'\u2126', 0xEA},  // ohm sign as Ω
    {u'\u2211', 0xE4},  // n-ary sum as Σ
    {u'\u03D5', 0xED},  // phi symbol as φ
    {u'\u2208', 0xEE},  // element of as ε
}};

// Every glyph outside 0x20..0x7E by code point (0x00 aside), sorted for binary search.
constexpr auto kByCodePoint = [] {
    std::array<CodeGlyph, (0x1F - 0x01 + 1) + (0xFF - 0x7F + 1) + kAlikes.size()> table{};
    std::size_t n = 0;
    for (int code = 0x01; code <= 0xFF; ++code) {
        if (code >= 0x20 && code <= 0x7E) continue;
        table[n++] = {kUnicode[static_cast<std::size_t>(code)], static_cast<std::uint8_t>(code)};
    }
    for (const CodeGlyph& alike : kAlikes) table[n++] = alike;
    std::sort(table.begin(), table.end(),
              [](const CodeGlyph& a, const CodeGlyph& b) { return a.codePoint < b.codePoint; });
    return table;
}();

static_assert(kByCodePoint.front().codePoint != 0, "table size and contents disagree");
static_assert(std::adjacent_find(kByCodePoint.begin(), kByCodePoint.end(),
                                 [](const CodeGlyph& a, const CodeGlyph& b) { return a.codePoint == b.codePoint; }) ==
                  kByCodePoint.end(),
              "two glyphs claim one code point");

void appendUtf8(std::string& out, char32_t cp) {
    const auto byte = [&out](char32_t bits) { out += static_cast<char>(static_cast<unsigned char>(bits)); };
    if (cp < 0x80) {
        byte(cp);
    } else if (cp < 0x800) {
        byte(0xC0 | (cp >> 6));
        byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        byte(0xE0 | (cp >> 12));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    } else {
        byte(0xF0 | (cp >> 18));
        byte(0x80 | ((cp >> 12) & 0x3F));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    }
}

constexpr bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one character at `at` and moves past it. A byte that does not start a
// well-formed sequence (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, cut short) is stepped over alone and yields -1.
long decodeUtf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        ++at;
        return -1;
    }
    if (text.size() - at < length) {
        ++at;
        return -1;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) {
        ++at;
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(b)) {
            ++at;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    at += length;
    return static_cast<long>(cp);
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) { return kUnicode[code]; }

int unicodeToCp437(char32_t codePoint) {
    // Control characters are keys, never glyphs, even though 0x01..0x1F have pictures.
    if (codePoint < 0x20 || codePoint == 0x7F) return -1;
    if (codePoint < 0x7F) return static_cast<int>(codePoint);
    if (codePoint > 0xFFFF) return -1;
    const auto before = [](const CodeGlyph& entry, char32_t cp) { return entry.codePoint < cp; };
    const auto it = std::lower_bound(kByCodePoint.begin(), kByCodePoint.end(), codePoint, before);
    if (it == kByCodePoint.end() || it->codePoint != codePoint) return -1;
    return it->glyph;
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char c : cp437) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string utf8ToCp437(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const long cp = decodeUtf8(utf8, at);
        if (cp < 0) continue;
        const int glyph = unicodeToCp437(static_cast<char32_t>(cp));
        if (glyph >= 0) out += static_cast<char>(static_cast<unsigned char>(glyph));
    }
    return out;
}
