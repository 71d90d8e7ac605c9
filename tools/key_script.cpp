/*
 * Turns script text into the key texts the game reads, and a key text back into its script name.
 * Both directions search one table, by name when parsing and by text when writing, so a key added
 * there works both ways. The parser goes through the text once and stops at the first error, and
 * the caller then gets a message and no keys.
 */
#include "tools/key_script.h"

#include <array>
#include <charconv>
#include <utility>

#include "platform/screen.h"

namespace {

struct NamedKey {
    std::string_view name;
    // F7 to F10 are written as two literals because a hex escape takes in each hex digit after it:
    // "\xFFA" would be one number too large for a char.
    std::string_view text;
};

// clang-format off
constexpr std::array<NamedKey, 39> kNamedKeys{{
    {"Up", key::Up},         {"Down", key::Down},     {"Left", key::Left},   {"Right", key::Right},
    {"Home", key::Home},     {"End", key::End},       {"PgUp", key::PgUp},   {"PgDn", key::PgDn},
    {"Insert", key::Insert}, {"Delete", key::Delete}, {"F1", "\xFF;"},       {"F2", "\xFF<"},
    {"F3", "\xFF="},         {"F4", "\xFF>"},         {"F5", "\xFF?"},       {"F6", "\xFF@"},
    {"F7", "\xFF" "A"},      {"F8", "\xFF" "B"},      {"F9", "\xFF" "C"},    {"F10", "\xFF" "D"},
    {"F11", key::F11},       {"F12", key::F12},       {"Close", key::Close}, {"Esc", key::Esc},
    {"Enter", key::Enter},   {"Backspace", key::Backspace}, {"Tab", "\t"},  {"Space", " "},
    {"Hash", "#"},           {"Quote", "\""},
    {"Shift+Up", key::RunUp},     {"Shift+Down", key::RunDown}, {"Shift+Left", key::RunLeft},
    {"Shift+Right", key::RunRight}, {"Shift+Home", key::RunHome}, {"Shift+End", key::RunEnd},
    {"Shift+PgUp", key::RunPgUp}, {"Shift+PgDn", key::RunPgDn}, {"Ctrl+P", key::History},
}};
// clang-format on

std::optional<std::string> keyForToken(std::string_view token) {
    for (const NamedKey& k : kNamedKeys) {
        if (k.name == token) return std::string(k.text);
    }
    // Names were tried first, so only a token without one gets here. "Q" stands for itself, while
    // "Qx" is no key.
    if (token.size() == 1) return std::string(token);
    return std::nullopt;
}

}  // namespace

std::string keyScriptName(std::string_view text) {
    for (const NamedKey& k : kNamedKeys) {
        if (k.text == text) return std::string(k.name);
    }
    // Space, # and the quote have names in the table, since the parser would take the bare
    // characters for a gap, a comment or a quoted text.
    return std::string(text);
}

KeyScript parseKeyScript(std::string_view text) {
    KeyScript script;
    std::size_t i = 0;
    int line = 1;
    // Line is captured by reference, so the message has the line reached when the error is met.
    auto fail = [&](std::string message) {
        script.keys.clear();
        script.error = "line " + std::to_string(line) + ": " + std::move(message);
        return script;
    };
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++i;
            continue;
        }
        if (ch == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (ch == '"') {
            // There are no escapes inside quotes: the next quote closes the text, and a quote to
            // be typed needs the Quote key.
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) return fail("a quoted text has no closing quote");
            for (const char typed : text.substr(i + 1, close - i - 1)) script.keys.emplace_back(1, typed);
            i = close + 1;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::string_view token = text.substr(i, end - i);
        i = end;
        int repeat = 1;
        // A star counts as a repeat mark only with something on both sides. "*" alone is the star
        // key, and "**5" types it five times, because the last star is the one split off.
        if (const std::size_t star = token.rfind('*');
            star != std::string_view::npos && star > 0 && star + 1 < token.size()) {
            const std::string_view count = token.substr(star + 1);
            const auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), repeat);
            // The end pointer must reach the end of the count, or "Up*5x" would pass as five.
            if (ec != std::errc{} || ptr != count.data() + count.size() || repeat < 1 || repeat > 100000) {
                return fail("bad repeat count in \"" + std::string(token) + "\"");
            }
            token = token.substr(0, star);
        }
        const std::optional<std::string> k = keyForToken(token);
        if (!k) return fail("unknown key \"" + std::string(token) + "\"");
        for (int n = 0; n < repeat; ++n) script.keys.push_back(*k);
    }
    return script;
}
