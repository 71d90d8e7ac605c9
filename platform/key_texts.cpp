/*
 * Turns what a keyboard or a terminal reports into the short texts the game reads as keys, and
 * puts them on a queue. Named keys take their text from one table, while the keypad's keys with
 * Num Lock off get two-byte texts that can be turned back into the key. A terminal's escape
 * sequence is split into its final byte and its numbers, looked up in the CSI or SS3 tables, and
 * mostly ends as a named key, whose text is then taken from that same table. Where nothing
 * matches, the text is empty. No state is kept between calls; the queue belongs to the caller.
 */
#include "platform/key_texts.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace {

// The keys before F1, in the order of NamedKey.
constexpr std::array<std::string_view, 14> kKeyTexts{
    key::Esc,  key::Enter, key::Backspace, "\t",      key::Home, key::Up,     key::PgUp,
    key::Left, key::Right, key::End,       key::Down, key::PgDn, key::Insert, key::Delete,
};

// The keypad's own codes follow one another from here, '.' after '9'.
constexpr unsigned char kFirstKeypadCode = 0xF0;

// The offset from kFirstKeypadCode: 0 to 9 for the digits, 10 for '.', and -1 for a character that
// is no such key.
int keypadIndex(char keypadKey) {
    if (keypadKey >= '0' && keypadKey <= '9') return keypadKey - '0';
    return keypadKey == '.' ? 10 : -1;
}

}  // namespace

std::string namedKeyText(NamedKey k) {
    // The enum's order is the table's index: Escape is 0 and Delete 13, so F1 is 14 and F3 (16)
    // asks for function key 3. A key added before F1 needs its text at the same place in
    // kKeyTexts.
    const int i = static_cast<int>(k);
    if (k >= NamedKey::F1) return key::function(1 + i - static_cast<int>(NamedKey::F1));
    return std::string(kKeyTexts[static_cast<std::size_t>(i)]);
}

std::optional<NamedKey> functionKey(int number) {
    if (number < 1 || number > 12) return std::nullopt;
    // Relies on F1 to F12 standing in a row in NamedKey.
    return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + number - 1);
}

std::optional<NamedKey> keypadCursorKey(char keypadKey) {
    switch (keypadKey) {
        case '7': return NamedKey::Home;
        case '8': return NamedKey::Up;
        case '9': return NamedKey::PageUp;
        case '4': return NamedKey::Left;
        case '6': return NamedKey::Right;
        case '1': return NamedKey::End;
        case '2': return NamedKey::Down;
        case '3': return NamedKey::PageDown;
        case '0': return NamedKey::Insert;
        case '.': return NamedKey::Delete;
        default: return std::nullopt;
    }
}

std::string keypadKeyText(char keypadKey) {
    const int index = keypadIndex(keypadKey);
    if (index < 0) return "";
    // '7' gives the bytes FF F7, and '.' gives FF FA.
    return {'\xFF', static_cast<char>(kFirstKeypadCode + index)};
}

char keypadKeyOf(std::string_view keyText) {
    if (keyText.size() != 2 || keyText[0] != '\xFF') return 0;
    // Without the unsigned cast, a signed char would make 0xF7 negative and the key would fail the
    // range check below.
    const int index = static_cast<unsigned char>(keyText[1]) - kFirstKeypadCode;
    if (index < 0 || index > 10) return 0;
    return index == 10 ? '.' : static_cast<char>('0' + index);
}

bool isOneCharacter(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > 4) return false;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    // A continuation byte (0x80 to 0xBF) in front gives length 0, which no text that gets here
    // has, so it fails. The bytes C3 A9 give 2 and pass.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return length == utf8.size();
}

std::string typedKeys(std::string_view utf8) {
    std::string keys;
    for (const char c : utf8ToCp437(utf8)) {
        // Compared as a signed char, the CP437 characters from 0x80 up would be negative and be
        // dropped with the control codes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) continue;
        keys += byte == 0xFF ? ' ' : c;
    }
    return keys;
}

namespace {

// CSI sequences ending in a letter: the key of each final byte (xterm, and
// rxvt's lower-case letters for the shifted arrows).
struct FinalKey {
    char final;
    NamedKey key;
    // The final byte itself means Shift, with no modifier parameter needed.
    bool shifted;
};

constexpr std::array<FinalKey, 14> kCsiFinals{{
    {'A', NamedKey::Up, false},
    {'B', NamedKey::Down, false},
    {'C', NamedKey::Right, false},
    {'D', NamedKey::Left, false},
    {'H', NamedKey::Home, false},
    {'F', NamedKey::End, false},
    {'P', NamedKey::F1, false},
    {'Q', NamedKey::F2, false},
    {'R', NamedKey::F3, false},
    {'S', NamedKey::F4, false},
    {'a', NamedKey::Up, true},
    {'b', NamedKey::Down, true},
    {'c', NamedKey::Right, true},
    {'d', NamedKey::Left, true},
}};

// CSI n ~ (VT220 style): the key of each number.
struct NumberKey {
    int number;
    NamedKey key;
};

// Home and End have two numbers each, as terminals differ. A number with no row, such as 16 or 22,
// gives no key.
constexpr std::array<NumberKey, 20> kCsiNumbers{{
    {1, NamedKey::Home},     {2, NamedKey::Insert}, {3, NamedKey::Delete}, {4, NamedKey::End},  {5, NamedKey::PageUp},
    {6, NamedKey::PageDown}, {7, NamedKey::Home},   {8, NamedKey::End},    {11, NamedKey::F1},  {12, NamedKey::F2},
    {13, NamedKey::F3},      {14, NamedKey::F4},    {15, NamedKey::F5},    {17, NamedKey::F6},  {18, NamedKey::F7},
    {19, NamedKey::F8},      {20, NamedKey::F9},    {21, NamedKey::F10},   {23, NamedKey::F11}, {24, NamedKey::F12},
}};

// SS3 sequences: the cursor keys in application mode, F1 to F4, and the
// keypad's keys in application keypad mode.
struct Ss3Key {
    char final;
    std::string_view text;
};

// The keypad's digits and '.' are not listed here: ss3Key works them out before it looks in this
// table.
constexpr std::array<Ss3Key, 8> kSs3Texts{{
    {'M', "\r"},
    {'k', "+"},
    {'m', "-"},
    {'j', "*"},
    {'o', "/"},
    {'X', "="},
    {'l', ","},
    {'I', "\t"},
}};

// Shift changes only a key that has a run key; the others keep their plain text.
std::string textOf(NamedKey k, bool shifted) {
    const std::string text = namedKeyText(k);
    if (shifted) {
        const std::string_view run = key::runKeyOf(text);
        if (!run.empty()) return std::string(run);
    }
    return text;
}

// The numbers of a CSI's parameters ("1;2"), missing ones as 1; at most two are read.
std::array<int, 2> parameters(std::string_view text) {
    std::array<int, 2> numbers{1, 1};
    for (std::size_t i = 0; i < numbers.size() && !text.empty(); ++i) {
        const std::size_t end = std::min(text.find(';'), text.size());
        int n = 0;
        const auto [ptr, error] = std::from_chars(text.data(), text.data() + end, n);
        // A field counts only when a number fills it whole, so an empty, malformed or overflowing
        // one stays 1: ";2" gives 1 and 2, "15" gives 15 and 1.
        if (end > 0 && error == std::errc{} && ptr == text.data() + end) numbers[i] = n;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return numbers;
}

std::string csiKey(std::string_view body) {
    if (body.empty()) return "";
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (body.size() == 2 && body[0] == '[' && body[1] >= 'A' && body[1] <= 'E')
        return namedKeyText(*functionKey(1 + body[1] - 'A'));
    const char final = body.back();
    // The body "1;2A" gives final 'A', first 1 and modifiers 2, which is Up with Shift.
    const auto [first, modifiers] = parameters(body.substr(0, body.size() - 1));
    // xterm's modifier parameter is 1 plus a bit set: 1 Shift, 2 Alt, 4 Ctrl.
    const bool shift = modifiers >= 2 && ((modifiers - 1) & 1) != 0;
    // With '~' the first number names the key ("5;2~" is PageUp with Shift); with a letter the
    // letter does, and the first number is not looked at.
    if (final == '~') {
        for (const NumberKey& row : kCsiNumbers)
            if (row.number == first) return textOf(row.key, shift);
        return "";
    }
    for (const FinalKey& row : kCsiFinals)
        if (row.final == final) return textOf(row.key, shift || row.shifted);
    return "";
}

std::string ss3Key(std::string_view body) {
    if (body.empty()) return "";
    const char final = body.back();
    // Modifiers come as digits before the final byte (ESC O 2 P); Shift is the only one read.
    const bool shift = body.size() > 1 && body[0] >= '2' && ((body[0] - '1') & 1) != 0;
    // 'p' to 'y' are the keypad's 0 to 9: 'w' is 7 past 'p' and so Home, while 'u' is the 5, which
    // has no cursor key and gives an empty text.
    if (final >= 'p' && final <= 'y') {
        const std::optional<NamedKey> cursor = keypadCursorKey(static_cast<char>('0' + final - 'p'));
        return cursor ? textOf(*cursor, shift) : "";
    }
    if (final == 'n') return namedKeyText(*keypadCursorKey('.'));
    for (const Ss3Key& row : kSs3Texts)
        if (row.final == final) return std::string(row.text);
    // The rows marked shifted are CSI forms only, so their lower-case letters give no key here.
    for (const FinalKey& row : kCsiFinals)
        if (row.final == final && !row.shifted) return textOf(row.key, shift);
    return "";
}

}  // namespace

std::string terminalControlKey(unsigned char byte) {
    switch (byte) {
        case '\r':
        case '\n': return std::string(key::Enter);
        case 0x7F:
        case '\b': return std::string(key::Backspace);
        case '\t': return "\t";
        case 0x1B: return std::string(key::Esc);
        case 0x03: return std::string(key::Close);
        case 0x10: return std::string(key::History);
        default: return "";
    }
}

std::string terminalSequenceKey(std::string_view sequence) {
    if (sequence.empty()) return "";
    // The introducer is cut off before the lookup: "[5~" goes on as "5~".
    if (sequence[0] == '[') return csiKey(sequence.substr(1));
    if (sequence[0] == 'O') return ss3Key(sequence.substr(1));
    return "";
}

void queueKeyTexts(std::deque<std::string>& queue, std::string_view keys) {
    constexpr std::size_t kMaxQueuedKeys = 256;
    // This has to come before the loop, which would queue the two bytes as two separate keys.
    if (keys.size() == 2 && keys[0] == '\xFF') {
        if (queue.size() < kMaxQueuedKeys) queue.emplace_back(keys);
        return;
    }
    for (const char c : keys) {
        // Checked for each character, so a long text is cut rather than refused: with 254 keys
        // queued, "abc" adds only a and b.
        if (queue.size() >= kMaxQueuedKeys) return;
        queue.emplace_back(1, c);
    }
}
