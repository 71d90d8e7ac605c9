/*
 * Runs a scrolling view of the stored messages until a leaving key is read. A single loop reads a
 * key, turns it into a new top line and redraws the whole page only when that line changed. The
 * limit for the top line is worked out once on entry, as the loop itself posts nothing.
 */
#include "display/message_log.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "display/aside.h"
#include "display/messages.h"
#include "platform/screen.h"

namespace {

constexpr std::uint32_t kTitleRed = 0xE32636;
constexpr int kFirstRow = 4, kPlaceRow = 57, kKeysRow = 59, kTextColumn = 3;

// The log from its line first (0 the oldest) down, the newest in the box's yellow.
void drawLog(int first) {
    const auto& lines = messageLog();
    const int count = static_cast<int>(lines.size());
    setColor(kTitleRed, color::Black);
    clearScreen();
    printCentered(2, "Message History");
    setColor(color::White, color::Black);
    if (count == 0) {
        locate(kFirstRow, kTextColumn);
        print("No messages yet.");
    }
    // One past the last line shown: with 60 messages and first 8 it is 60, and the place line
    // reads 9 to 60.
    const int last = std::min(count, first + kLogRows);
    for (int i = first; i < last; ++i) {
        setColor(i == count - 1 ? color::Yellow : color::White, color::Black);
        locate(kFirstRow + i - first, kTextColumn);
        print(lines[static_cast<std::size_t>(i)]);
    }
    setColor(color::White, color::Black);
    if (count > 0) {
        locate(kPlaceRow, kTextColumn);
        print("Messages " + std::to_string(first + 1) + " to " + std::to_string(last) + " of " + std::to_string(count));
    }
    printCentered(kKeysRow, "Arrows, PgUp, PgDn: scroll   Esc or Enter: back");
}

// Where a key moves the top line to; the same line when the key does not scroll.
int scrolled(const std::string& k, int first, int lastFirst) {
    int to = first;
    if (k == key::Up) to = first - 1;
    if (k == key::Down) to = first + 1;
    if (k == key::PgUp) to = first - kLogRows;
    if (k == key::PgDn) to = first + kLogRows;
    if (k == key::Home) to = 0;
    if (k == key::End) to = lastFirst;
    // Down from 8 with lastFirst 8 gives 9, clamped back to 8, which the caller takes as no move.
    return std::clamp(to, 0, lastFirst);
}

}  // namespace

void showMessageLog() {
    const ScreenAside aside;
    // Opens on the newest page: 60 messages give 8, while 52 or fewer give 0.
    const int lastFirst = std::max(0, static_cast<int>(messageLog().size()) - kLogRows);
    int first = lastFirst;
    drawLog(first);
    for (;;) {
        const std::string k = readKey();
        if (k == key::Esc || k == key::Enter) return;
        const int to = scrolled(k, first, lastFirst);
        if (to == first) continue;
        first = to;
        drawLog(first);
    }
}
