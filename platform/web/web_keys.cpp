#include "platform/web/web_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/key_texts.h"
#include "platform/screen.h"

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

std::string runKeyOr(std::string keyText) {
    const std::string_view run = key::runKeyOf(keyText);
    return run.empty() ? keyText : std::string(run);
}

// The keypad key that stands for this key of the cursor block while Num Lock
// is off ("Clear" is its 5), or 0.
char keypadLabelOf(std::string_view name) {
    if (name == "Clear") return '5';
    const std::optional<NamedKey> named = namedKey(name);
    if (!named) return 0;
    for (const char label : std::string_view("0123456789."))
        if (keypadCursorKey(label) == named) return label;
    return 0;
}

// A key of the keypad: with Num Lock off its own key, with it on a digit (typed
// as any other); Shift turns Num Lock round, and with a direction it runs.
std::string keypadKey(const BrowserKey& k) {
    const char label = keypadLabelOf(k.key);
    if (label != 0 && !k.shift) return keypadKeyText(label);
    const char shown = label != 0 ? label : k.key.size() == 1 ? k.key[0] : '\0';
    if (!k.shift || shown == '\0') return "";
    const std::optional<NamedKey> cursor = keypadCursorKey(shown);
    return cursor ? std::string(key::runKeyOf(namedKeyText(*cursor))) : "";
}

bool isEnterWithAlt(const BrowserKey& k) { return k.alt && k.key == "Enter"; }

}  // namespace

bool isFullscreenToggle(const BrowserKey& k) { return isEnterWithAlt(k) && !k.repeat; }

bool isHeldFullscreenToggle(const BrowserKey& k) { return isEnterWithAlt(k) && k.repeat; }

std::string translateBrowserKey(const BrowserKey& k) {
    if (isEnterWithAlt(k)) return "";
    if (k.keypad)
        if (std::string keypad = keypadKey(k); !keypad.empty()) return keypad;
    if (const std::optional<NamedKey> named = namedKey(k.key))
        return k.shift ? runKeyOr(namedKeyText(*named)) : namedKeyText(*named);
    if (!isOneCharacter(k.key)) return "";
    // Ctrl and the system key with a letter are the browser's and the desktop's
    // shortcuts (copy, reload, ...), but for Ctrl+P, the message history; Ctrl
    // with Alt is AltGr on some systems and types.
    if (k.ctrl && !k.alt && !k.meta && (k.key == "p" || k.key == "P")) return std::string(key::History);
    if (k.meta || (k.ctrl && !k.alt)) return "";
    return typedKeys(k.key);
}
