/*
 * Turns Windows key input into the game's key texts by two routes. translateKeyDown answers for
 * keys known by their virtual-key code and returns an empty string for the rest, while
 * Win32TypedText::add joins UTF-16 units into characters, encodes them as UTF-8 and passes them to
 * typedKeys. The only state is the pending high surrogate, so the units must reach one object in
 * the order they arrive.
 */
#include "platform/win32/win32_keys.h"

#include <optional>
#include <string_view>

#include "platform/key_texts.h"
#include "platform/screen.h"

namespace {

// Windows' virtual-key codes (winuser.h), fixed by its interface.
enum VirtualKey : unsigned {
    kBack = 0x08,
    kTab = 0x09,
    kReturn = 0x0D,
    kEscape = 0x1B,
    kPrior = 0x21,
    kNext = 0x22,
    kEnd = 0x23,
    kHome = 0x24,
    kLeft = 0x25,
    kUp = 0x26,
    kRight = 0x27,
    kDown = 0x28,
    kInsert = 0x2D,
    kDelete = 0x2E,
    kLetterP = 0x50,
    kF1 = 0x70,
    kF4 = 0x73,
    kF12 = 0x7B,
};

// The keypad sends the cursor block's codes while Num Lock is off, so one table serves both.
std::optional<NamedKey> namedKey(unsigned vk) {
    switch (vk) {
        case kEscape: return NamedKey::Escape;
        case kReturn: return NamedKey::Enter;
        case kBack: return NamedKey::Backspace;
        case kTab: return NamedKey::Tab;
        case kHome: return NamedKey::Home;
        case kUp: return NamedKey::Up;
        case kPrior: return NamedKey::PageUp;
        case kLeft: return NamedKey::Left;
        case kRight: return NamedKey::Right;
        case kEnd: return NamedKey::End;
        case kDown: return NamedKey::Down;
        case kNext: return NamedKey::PageDown;
        case kInsert: return NamedKey::Insert;
        case kDelete: return NamedKey::Delete;
        default: break;
    }
    // The function keys' codes run without a gap, so the offset gives the number: 0x74 - 0x70 + 1
    // is F5.
    if (vk >= kF1 && vk <= kF12) return functionKey(1 + static_cast<int>(vk - kF1));
    return std::nullopt;
}

// Shifts bind tighter than |, so each lead byte takes the top bits of c: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool isFullscreenToggle(const Win32KeyDown& k) { return k.virtualKey == kReturn && k.alt && !k.repeat; }

std::string translateKeyDown(const Win32KeyDown& k) {
    // Alt+F4 is the system's close request, which comes back as the close key.
    if ((k.virtualKey == kReturn || k.virtualKey == kF4) && k.alt) return "";
    // AltGr arrives as Ctrl with Alt, and types text of its own.
    if (k.virtualKey == kLetterP && k.ctrl && !k.alt) return std::string(key::History);
    const std::optional<NamedKey> named = namedKey(k.virtualKey);
    if (!named) return "";
    const std::string text = namedKeyText(*named);
    // An empty run key means that the key has no running form, and its plain text is kept.
    const std::string_view run = k.shift ? key::runKeyOf(text) : std::string_view();
    return run.empty() ? text : std::string(run);
}

std::string Win32TypedText::add(std::uint16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        return "";
    }
    std::uint32_t c = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // A low surrogate with no high one before it is half a character and yields nothing.
        if (highSurrogate_ == 0) return "";
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        c = 0x10000 + ((static_cast<std::uint32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    // Cleared after an ordinary unit too, so a stranded high half cannot join a later low one.
    highSurrogate_ = 0;
    std::string utf8;
    appendUtf8(utf8, c);
    return typedKeys(utf8);
}
