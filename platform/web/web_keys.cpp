#include "platform/web/web_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/key_texts.h"

namespace {

// The browser's names of the keys that are no text. The keypad with Num Lock
// off already reports the cursor block's names, and with it on its digits.
// clang-format off
constexpr std::array<std::pair<std::string_view, NamedKey>, 14> kNamedKeys{{
    {"Escape", NamedKey::Escape}, {"Enter", NamedKey::Enter}, {"Backspace", NamedKey::Backspace},
    {"Tab", NamedKey::Tab},       {"Home", NamedKey::Home},   {"ArrowUp", NamedKey::Up},
    {"PageUp", NamedKey::PageUp}, {"ArrowLeft", NamedKey::Left}, {"ArrowRight", NamedKey::Right},
    {"End", NamedKey::End},       {"ArrowDown", NamedKey::Down}, {"PageDown", NamedKey::PageDown},
    {"Insert", NamedKey::Insert}, {"Delete", NamedKey::Delete},
}};
// clang-format on

std::optional<NamedKey> namedKey(std::string_view name) {
    for (const auto& [text, key] : kNamedKeys)
        if (text == name) return key;
    // "F1".."F12"
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int number = 0;
        for (const char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (name[1] != '0') return functionKey(number);
    }
    return std::nullopt;
}

// One character: its UTF-8 is at most four bytes and holds one code point.
bool isOneCharacter(std::string_view key) {
    if (key.empty() || key.size() > 4) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return length == key.size();
}

bool isEnterWithAlt(const BrowserKey& k) { return k.alt && k.key == "Enter"; }

}  // namespace

bool isFullscreenToggle(const BrowserKey& k) { return isEnterWithAlt(k) && !k.repeat; }

bool isHeldFullscreenToggle(const BrowserKey& k) { return isEnterWithAlt(k) && k.repeat; }

std::string translateBrowserKey(const BrowserKey& k) {
    if (isEnterWithAlt(k)) return "";
    if (const std::optional<NamedKey> named = namedKey(k.key)) return namedKeyText(*named);
    if (!isOneCharacter(k.key)) return "";
    // Ctrl and the system key with a letter are the browser's and the desktop's
    // shortcuts (copy, reload, ...); Ctrl with Alt is AltGr on some systems and types.
    if (k.meta || (k.ctrl && !k.alt)) return "";
    return typedKeys(k.key);
}
