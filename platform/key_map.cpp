/*
 * Turns the text of a key map into pairs of key texts and applies them to the keys the game reads.
 * Parsing resolves the names on both sides of a line to key texts, so a lookup later compares
 * plain strings and knows nothing of names. A line that cannot be used adds a warning and is
 * skipped, so parsing itself does not fail. The finished map takes effect once it is handed to
 * useKeyMap, which registers a translation function that reads it.
 */
#include "platform/key_map.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/key_texts.h"
#include "platform/screen.h"

namespace {

// Several names may share one text, as PgUp and PageUp do. Both views point at storage the table
// does not own, which has to last as long as the table.
struct KeyName {
    std::string_view name;
    std::string_view text;
};

// The names a key map writes for the keys that are no single character, and
// for the characters the file itself uses (#, =, the space).
// clang-format off
constexpr std::array<KeyName, 29> kKeyNames{{
    {"Up", key::Up},           {"Down", key::Down},         {"Left", key::Left},         {"Right", key::Right},
    {"Home", key::Home},       {"End", key::End},           {"PgUp", key::PgUp},         {"PgDn", key::PgDn},
    {"PageUp", key::PgUp},     {"PageDown", key::PgDn},     {"Insert", key::Insert},     {"Delete", key::Delete},
    {"Esc", key::Esc},         {"Escape", key::Esc},        {"Enter", key::Enter},       {"Backspace", key::Backspace},
    {"Tab", "\t"},             {"Space", " "},              {"Hash", "#"},               {"Equals", "="},
    {"RunUp", key::RunUp},     {"RunDown", key::RunDown},   {"RunLeft", key::RunLeft},   {"RunRight", key::RunRight},
    {"RunHome", key::RunHome}, {"RunEnd", key::RunEnd},     {"RunPgUp", key::RunPgUp},   {"RunPgDn", key::RunPgDn},
    {"History", key::History},
}};
// clang-format on

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // Given both ends, std::equal also compares lengths, so a mere prefix such as "Page" does not
    // match "PageUp". Only ASCII letters are folded, whatever the locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The carriage return counts as blank because lines are split at the newline alone, which leaves
// one at the end of each line of a CRLF file.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// "F1".."F12"
std::optional<int> functionNumber(std::string_view name) {
    // A leading zero is refused, so "F01" is no name for F1. With at most two digits the number
    // stays below 100, and "F13" falls to the check after the loop.
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f') || name[1] == '0') return {};
    int number = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') return {};
        number = number * 10 + (c - '0');
    }
    if (number > 12) return {};
    return number;
}

// A name shown in a warning: the line's own bytes, cut short and without
// control characters, which a terminal could act on.
std::string shown(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    std::string out;
    // The cast matters where char is signed: bytes of a UTF-8 character would be negative there
    // and turn into question marks.
    for (const char c : text.substr(0, kLongest)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (text.size() > kLongest) out += "...";
    return out;
}

std::string quoted(std::string_view text) { return "\"" + shown(text) + "\""; }

}  // namespace

// An empty result means the name is unknown, and parse relies on that. A single character is
// settled first and never tried as a name, so "f" is the letter. Keypad names are accepted only
// for the key pressed, not for the key text the game reads.
std::string keyOfName(std::string_view name, bool asKeyText) {
    if (name.empty()) return "";
    // One character, in the file's UTF-8: the CP437 key that types it, if any.
    if (isOneCharacter(name)) return typedKeys(name);
    for (const KeyName& k : kKeyNames)
        if (sameIgnoringCase(k.name, name)) return std::string(k.text);
    if (const std::optional<int> number = functionNumber(name)) return key::function(*number);
    // "KP0".."KP9", "KP.": the keypad's keys while Num Lock is off.
    if (!asKeyText && name.size() == 3 && sameIgnoringCase(name.substr(0, 2), "KP")) return keypadKeyText(name[2]);
    return "";
}

KeyMap KeyMap::parse(std::string_view text, std::vector<KeyMapWarning>& warnings) {
    KeyMap map;
    // Runs parallel to map.bindings_: entry i is the line that made binding i, so the two must
    // grow together.
    std::vector<int> boundOnLine;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline the rest of the text is the last line. Each pass removes at
        // least one byte, so the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto warn = [&](std::string what) { warnings.push_back({lineNumber, std::move(what)}); };

        // The comment is cut before the equals sign is looked for, so "KP5 = s # search" binds s.
        // This is also why the character itself has to be written as Hash.
        if (const std::size_t comment = line.find('#'); comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = trimmed(line);
        if (line.empty()) continue;
        // Only the first equals sign splits the line: "a = =" gives the text name "=", while "= =
        // a" has an empty key name and is refused, so that key needs the name Equals.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            warn(quoted(line) + " is no binding: write KEY = KEYTEXT");
            continue;
        }
        const std::string_view keyName = trimmed(line.substr(0, equals));
        const std::string_view textName = trimmed(line.substr(equals + 1));
        if (keyName.empty() || textName.empty()) {
            warn(quoted(line) + " is no binding: write KEY = KEYTEXT");
            continue;
        }
        const std::string pressed = keyOfName(keyName, false);
        if (pressed.empty()) {
            warn("unknown key " + quoted(keyName));
            continue;
        }
        const std::string read = keyOfName(textName, true);
        if (read.empty()) {
            warn("unknown key text " + quoted(textName));
            continue;
        }
        // Compares the resolved key text, not the name as written, so Esc and Escape count as the
        // same key. The earlier binding stays.
        const auto bound = std::find_if(map.bindings_.begin(), map.bindings_.end(),
                                        [&](const auto& binding) { return binding.first == pressed; });
        if (bound != map.bindings_.end()) {
            const auto first = boundOnLine[static_cast<std::size_t>(bound - map.bindings_.begin())];
            warn(quoted(keyName) + " is bound again (first on line " + std::to_string(first) + ")");
            continue;
        }
        map.bindings_.emplace_back(pressed, read);
        boundOnLine.push_back(lineNumber);
    }
    return map;
}

// Looks a key up once and does not look up the result again, so "y = n" and "n = y" together swap
// the two keys. The player's bindings come before the keypad's defaults, which lets a line such as
// "KP5 = s" override them.
std::string KeyMap::apply(std::string_view keyText, bool asTyped) const {
    // The cast keeps bytes from 0x80 up, such as CP437 letters, counted as characters where char
    // is signed.
    const bool character = keyText.size() == 1 && static_cast<unsigned char>(keyText[0]) >= 0x20;
    if (asTyped && character) return std::string(keyText);
    for (const auto& [pressed, read] : bindings_)
        if (pressed == keyText) return read;
    // An unbound keypad key acts as its cursor key; one that has none gives an empty text.
    if (const char keypad = keypadKeyOf(keyText); keypad != 0) {
        const std::optional<NamedKey> cursor = keypadCursorKey(keypad);
        return cursor ? namedKeyText(*cursor) : "";
    }
    return std::string(keyText);
}

void useKeyMap(KeyMap map) {
    // Static because the registered function runs after this call has returned and still reads the
    // map. A second call replaces the map for that function as well.
    static KeyMap players;
    players = std::move(map);
    setKeyTranslation([](std::string_view keyText, bool asTyped) { return players.apply(keyText, asTyped); });
}

std::string describe(const KeyMapWarning& warning) {
    return "line " + std::to_string(warning.line) + ": " + warning.what + "; the line is left out";
}

// Every line of the text starts with the comment sign, so parsing it as it stands gives an empty
// map and no warnings. A line added here without one would become a live binding.
std::string_view keyMapExample() {
    return R"(# Gravemire's key map. Each line binds a key to the key the game reads for it:
#
#     KEY = KEYTEXT
#
# KEY is the key pressed and KEYTEXT the key the game gets instead. Either is
# one character (y, ?, <) or a name: Up Down Left Right Home End PgUp PgDn
# Insert Delete, F1 to F12, Esc Enter Backspace Tab Space, Hash (#) and
# Equals (=); for a key pressed also KP0 to KP9 and KP. (the keypad while Num
# Lock is off), for a key read also RunUp RunDown RunLeft RunRight RunHome
# RunEnd RunPgUp RunPgDn (a run, as Shift with a direction) and History (the
# message history, Ctrl+P). A # starts a comment. Binding a key to another
# leaves the other as it is.
#
# The map applies to the commands and to the screens that read one key at a
# time; where the game reads text (the character's name, a number, a letter
# that chooses an item, a menu entry or an answer) a character stands for
# itself and only the keys that type nothing are mapped.
#
# A line that does not read, or binds a key bound before, is named on
# standard error with its line number, and the rest applies. As written here
# every line is commented out, and the game has its own keys.
#
# The keypad's 5 does nothing; to search with it:
# KP5 = s
#
# For a keyboard without a keypad or Home, End, PgUp and PgDn: the diagonals
# on letters no command reads, y and u above the home row for north-west and
# north-east, n and m below it for south-west and south-east, and with Shift
# (Y U N M) they run. Remove the # before these lines to use them.
# y = Home
# u = PgUp
# n = End
# m = PgDn
# Y = RunHome
# U = RunPgUp
# N = RunEnd
# M = RunPgDn
)";
}
