/*
 * Keeps the posted messages and draws them, along with the frame, centred text and notices. A
 * posted text is trimmed, cut and compared with the newest entry, then stored in both the short
 * history and the longer log before the box is redrawn from the history. Notices bypass both
 * stores and share only the report counter.
 */
#include "display/messages.h"

#include <algorithm>

#include "catalog/describe.h"
#include "platform/screen.h"
#include "state/rolls.h"

namespace {
std::array<std::string, kMessageHistory> history;
std::deque<std::string> logLines;
std::uint64_t reports = 0;

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';
}  // namespace

void postMessage(std::string_view text) {
    std::string t = trimSpaces(text);
    if (!t.empty()) {
        // Counted before the repeat test, so a repeated message still raises reportCount.
        ++reports;
        if (t.size() > kMessageLength) t.resize(kMessageLength);
        // Compared after trimming and cutting, so texts that differ only beyond kMessageLength
        // count as repeats.
        if (t != history[0]) {
            if (logLines.size() == kMessageLog) logLines.pop_front();
            // The log takes its copy first, because t is moved into the history below.
            logLines.push_back(t);
            std::move_backward(history.begin(), history.end() - 1, history.end());
            history[0] = std::move(t);
        }
    }
    drawMessageBox();
}

void drawMessageBox() {
    // The frame also blanks its inside, so a shorter message leaves no tail of an older one. Rows
    // 46 to 55 hold the ten entries.
    drawFrame(color::Yellow, 45, 2, 55, 12);
    setColor(color::Yellow, color::Black);
    locate(46, 3);
    print(history[0]);
    setColor(color::White, color::Black);
    // Entries 2..10 go on rows 47..55, under entry 1.
    for (int n = 2; n <= static_cast<int>(kMessageHistory); ++n) {
        locate(45 + n, 3);
        print(history[static_cast<std::size_t>(n - 1)]);
    }
}

void drawFrame(std::uint32_t color, int top, int left, int width, int height) {
    const int run = width + left - 2;
    const std::string horizontal(static_cast<std::size_t>(std::max(run, 0)), kHorizontal);
    const std::string blank(static_cast<std::size_t>(std::max(run, 0)), ' ');
    setColor(color, color::Black);
    locate(top, left);
    print(kTopLeft + horizontal + kTopRight);
    for (int row = top + 1; row <= top + height - 1; ++row) {
        locate(row, left);
        print(kVertical + blank + kVertical);
    }
    locate(top + height - 1, left);
    print(kBottomLeft + horizontal + kBottomRight);
}

void printCentered(int row, std::string_view text) {
    // 15 characters give 40 - 7.5 = 32.5, which rounds to the even column 32.
    const int column = roundHalfEven(40.0 - static_cast<double>(text.size()) / 2.0);
    locate(row, column);
    print(text);
}

void showNotice(std::string_view text) {
    const std::string blank(78, ' ');
    ++reports;
    setColor(color::Yellow, color::Black);
    locate(58, 2);
    print(blank);
    locate(58, 2);
    print(text);
    waitKey();
    locate(58, 2);
    print(blank);
    drainKeys();
}

const std::array<std::string, kMessageHistory>& messageHistory() { return history; }

const std::deque<std::string>& messageLog() { return logLines; }

// The report counter keeps running, so counts taken earlier stay comparable.
void clearMessageHistory() {
    history.fill(std::string{});
    logLines.clear();
}

std::uint64_t reportCount() { return reports; }

void printItemDescription(const Item& item) {
    const std::string text = describeItem(item);
    if (!text.empty()) setColor(itemColor(item), color::Black);
    print(text);
}
