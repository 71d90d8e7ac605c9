#include "platform/key_texts.h"

#include <array>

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

int keypadIndex(char keypadKey) {
    if (keypadKey >= '0' && keypadKey <= '9') return keypadKey - '0';
    return keypadKey == '.' ? 10 : -1;
}

}  // namespace

std::string namedKeyText(NamedKey k) {
    const int i = static_cast<int>(k);
    if (k >= NamedKey::F1) return key::function(1 + i - static_cast<int>(NamedKey::F1));
    return std::string(kKeyTexts[static_cast<std::size_t>(i)]);
}

std::optional<NamedKey> functionKey(int number) {
    if (number < 1 || number > 12) return std::nullopt;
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
    return {'\xFF', static_cast<char>(kFirstKeypadCode + index)};
}

char keypadKeyOf(std::string_view keyText) {
    if (keyText.size() != 2 || keyText[0] != '\xFF') return 0;
    const int index = static_cast<unsigned char>(keyText[1]) - kFirstKeypadCode;
    if (index < 0 || index > 10) return 0;
    return index == 10 ? '.' : static_cast<char>('0' + index);
}

bool isOneCharacter(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > 4) return false;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return length == utf8.size();
}

std::string typedKeys(std::string_view utf8) {
    std::string keys;
    for (const char c : utf8ToCp437(utf8)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) continue;
        keys += byte == 0xFF ? ' ' : c;
    }
    return keys;
}
