#pragma once
// The bytes a terminal sends, cut into the game's key texts. A lone ESC and the
// ESC that starts a sequence look alike until the next byte comes, so a reader
// holds an ESC back until more bytes come or the caller says it waited long enough.

#include <deque>
#include <string>
#include <string_view>

// How long a lone ESC waits for the rest of a sequence: a terminal sends a
// sequence at once, and a person cannot press another key this fast.
inline constexpr int kEscapeWaitMs = 25;

class TerminalKeyReader {
public:
    // Bytes as read from the terminal; the keys they complete are queued.
    void feed(std::string_view bytes);
    // The bytes held back are no start of a sequence after all: an ESC held
    // alone becomes Esc, and what followed it ordinary keys.
    void giveUpWaiting();
    // True while bytes are held back for the rest of a sequence.
    bool waiting() const { return !held_.empty(); }

    bool hasKey() const { return !keys_.empty(); }
    // The next key text, or "" when none is queued.
    std::string take();
    void clear();

private:
    // Cuts keys off the front of held_ until what is left may still become more.
    void cut(bool final);
    void queue(std::string keyText);

    std::string held_;
    std::deque<std::string> keys_;
};
