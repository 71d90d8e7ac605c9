#include "platform/terminal/terminal_keys.h"

#include <algorithm>

#include "platform/key_texts.h"

namespace {

// A sequence longer than this is no key: it is dropped rather than held for ever.
constexpr std::size_t kLongestSequence = 32;

// A game that stops reading keys must not make the queue grow without end.
constexpr std::size_t kMaxQueuedKeys = 256;

constexpr unsigned char kEsc = 0x1B;

// The length of a whole escape sequence at the front of text (which starts with
// ESC), 0 while it may still grow, or -1 when it is broken off by a byte that
// belongs to no sequence.
int sequenceLength(std::string_view text) {
    if (text.size() < 2) return 0;
    const char kind = text[1];
    if (kind == 'O') {
        // SS3, with the digits of a modifier before the final byte.
        for (std::size_t i = 2; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= '0' && c <= '9') continue;
            return c >= 0x40 && c <= 0x7E ? static_cast<int>(i + 1) : -1;
        }
        return 0;
    }
    // CSI: parameter bytes, intermediate bytes, a final byte; the Linux
    // console's ESC [ [ A counts its second '[' as a parameter.
    std::size_t i = 2;
    if (i < text.size() && text[i] == '[') {
        return text.size() > 3 ? 4 : 0;
    }
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c <= 0x3F) continue;
        return c >= 0x40 && c <= 0x7E ? static_cast<int>(i + 1) : -1;
    }
    return 0;
}

// The length of the UTF-8 character a lead byte starts, or 1 for a stray byte.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

void TerminalKeyReader::feed(std::string_view bytes) {
    held_ += bytes;
    cut(false);
}

void TerminalKeyReader::giveUpWaiting() { cut(true); }

std::string TerminalKeyReader::take() {
    if (keys_.empty()) return "";
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void TerminalKeyReader::clear() {
    held_.clear();
    keys_.clear();
}

void TerminalKeyReader::queue(std::string keyText) {
    if (!keyText.empty() && keys_.size() < kMaxQueuedKeys) keys_.push_back(std::move(keyText));
}

void TerminalKeyReader::cut(bool final) {
    std::string_view rest = held_;
    while (!rest.empty()) {
        const auto first = static_cast<unsigned char>(rest[0]);
        if (first == kEsc) {
            if (rest.size() >= 2 && rest[1] != '[' && rest[1] != 'O') {
                // ESC before another key: Alt with that key, or Esc pressed just before it.
                queue(terminalControlKey(kEsc));
                rest.remove_prefix(1);
                continue;
            }
            const int length = sequenceLength(rest);
            if (length > 0) {
                queue(terminalSequenceKey(rest.substr(1, static_cast<std::size_t>(length) - 1)));
                rest.remove_prefix(static_cast<std::size_t>(length));
                continue;
            }
            if (length < 0 || rest.size() > kLongestSequence) {
                // Broken off: the sequence is dropped up to the byte that broke it.
                std::size_t end = 2;
                while (end < rest.size() && static_cast<unsigned char>(rest[end]) >= 0x20 &&
                       static_cast<unsigned char>(rest[end]) <= 0x3F)
                    ++end;
                rest.remove_prefix(std::min(end, rest.size()));
                continue;
            }
            if (!final) break;
            // Nothing more came: a lone Esc (or Alt+[ / Alt+O, read as Esc and the key).
            queue(terminalControlKey(kEsc));
            rest.remove_prefix(1);
            continue;
        }
        if (first < 0x20 || first == 0x7F) {
            queue(terminalControlKey(first));
            rest.remove_prefix(1);
            continue;
        }
        const std::size_t length = first < 0x80 ? 1 : utf8Length(first);
        if (rest.size() < length) {
            if (!final) break;
            rest = {};  // a character cut short is no key
            continue;
        }
        for (const char c : typedKeys(rest.substr(0, length))) queue(std::string(1, c));
        rest.remove_prefix(length);
    }
    held_.erase(0, held_.size() - rest.size());
}
