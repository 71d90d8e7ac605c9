#pragma once
// A headless back end that also looks at the visible page: where the missile
// star is at each pause, and where the target cursor is when a key is awaited.

#include <cstdint>
#include <string>
#include <vector>

#include "display/map_view.h"
#include "display/messages.h"
#include "platform/headless/headless_backend.h"
#include "platform/screen.h"
#include "state/grid.h"
#include "state/records.h"

class ScreenWatcher : public HeadlessBackend {
public:
    struct Frame {
        std::vector<Position> stars;  // map cells showing the yellow "*"
        std::string newestMessage;
    };
    struct Cursor {
        int row = 0;
        int leftBracket = 0;   // column of "[", 0 when not drawn
        int rightBracket = 0;  // column of "]", 0 when not drawn
    };

    void sleepMs(int ms) override {
        HeadlessBackend::sleepMs(ms);
        Frame f;
        f.newestMessage = messageHistory()[0];
        const int top = viewTop(player.y);
        forEachCell([&](int row, int column, const TextCell& cell) {
            if (cell.glyph == '*' && cell.fg == 0xFFFF00) f.stars.push_back({column - 1, top + row - 1});
        });
        frames.push_back(f);
    }

    void waitForKey() override {
        Cursor c;
        forEachCell([&](int row, int column, const TextCell& cell) {
            if (cell.fg != 0xFF0000 || row > 44) return;
            if (cell.glyph == '[') c.leftBracket = column;
            if (cell.glyph == ']') c.rightBracket = column;
            if (cell.glyph == '[' || cell.glyph == ']') c.row = row;
        });
        cursors.push_back(c);
        HeadlessBackend::waitForKey();
    }

    // The star's cells, one per frame that showed one.
    std::vector<Position> flight() const {
        std::vector<Position> cells;
        for (const Frame& f : frames) cells.insert(cells.end(), f.stars.begin(), f.stars.end());
        return cells;
    }

    std::vector<Frame> frames;
    std::vector<Cursor> cursors;

private:
    template <typename Visit>
    static void forEachCell(Visit&& visit) {
        for (int row = 1; row <= kTextRows; ++row)
            for (int column = 1; column <= kTextColumns; ++column) visit(row, column, screenCell(row, column));
    }
};
