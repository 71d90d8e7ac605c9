/*
 * Formats numbers and trims or upper-cases text for display; results are new strings, independent
 * of the argument's buffer.
 */
#include "state/text.h"

std::string numberText(int n) { return std::to_string(n); }

std::string signedNumberText(int n) { return n >= 0 ? "+" + numberText(n) : numberText(n); }

std::string trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Empty or all-space text ends here, so both positions used below exist.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string toUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return out;
}
