/*
 * Turns a stream of terminal output into a grid of coloured cells that can be inspected
 * afterwards. feed() walks the bytes, sending escape sequences to escape() and decoded characters
 * to put(). Both work on one shared state: escape() moves the cursor or sets the current colours,
 * and put() stamps those colours into the cell under the cursor. Whatever the parser does not
 * handle raises a counter instead of stopping it.
 */
#pragma once
// A small terminal for the tests of the terminal back end: it reads the bytes the terminal back end
// writes (cursor moves, colours, clears, UTF-8 text) into a grid of cells, as
// a terminal without autowrap would, so a test sees what a player would.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Direct colours are packed as 0xRRGGBB and palette colours are kept as the bare index; the cell
// does not record which kind it holds.
struct EmulatedCell {
    char32_t glyph = U' ';
    std::uint32_t fg = 0xFFFFFFFF;  // 0xFFFFFFFF: the terminal's default colour
    std::uint32_t bg = 0xFFFFFFFF;
};

class TerminalEmulator {
public:
    TerminalEmulator(int columns, int rows) : columns_(columns), rows_(rows), cells_(columns * rows) {}

    // Row and column count from zero, unlike the cursor sequences, and are not range-checked.
    const EmulatedCell& at(int row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    // Sequences it did not understand: a test expects none.
    int unknown() const { return unknown_; }

    // Cursor, colours and grid carry over between calls, but a partly read sequence or character
    // does not, so each call must end on a whole one.
    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1B) {
                i = escape(bytes, i + 1);
                continue;
            }
            // Of the control bytes only BEL passes silently; line feed and carriage return count
            // as unknown and do not move the cursor.
            if (c < 0x20) {
                if (c == '\a') {
                    ++i;
                    continue;
                }
                ++unknown_;
                ++i;
                continue;
            }
            // The lead byte gives the length and the top bits, and each following byte adds six
            // more: C3 A9 becomes 3 << 6 | 0x29 = 0xE9.
            char32_t code = c;
            std::size_t length = 1;
            if (c >= 0xF0)
                code = c & 0x07, length = 4;
            else if (c >= 0xE0)
                code = c & 0x0F, length = 3;
            else if (c >= 0xC0)
                code = c & 0x1F, length = 2;
            for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k)
                code = code << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            i += length;
            put(code);
        }
    }

private:
    void put(char32_t code) {
        if (row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_)
            cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {code, fg_, bg_};
        // The cursor stops in the last column, so further text overwrites that cell.
        if (column_ < columns_ - 1) ++column_;
    }

    // An omitted parameter becomes -1, so callers can tell it from an explicit 0: "5;;7" gives 5,
    // -1, 7, and an empty string gives a single -1.
    static std::vector<int> numbers(std::string_view p) {
        std::vector<int> out;
        int n = -1;
        for (const char c : p) {
            if (c >= '0' && c <= '9') {
                n = (n < 0 ? 0 : n * 10) + (c - '0');
            } else if (c == ';') {
                out.push_back(n);
                n = -1;
            }
        }
        out.push_back(n);
        return out;
    }

    // Takes the index just after ESC and returns the index where feed() resumes, which may lie
    // past the end when the input stops early.
    std::size_t escape(std::string_view b, std::size_t i) {
        if (i >= b.size()) return i;
        if (b[i] == '=' || b[i] == '>') return i + 1;
        if (b[i] == ']') {  // OSC, to BEL
            while (i < b.size() && b[i] != '\a') ++i;
            return i + 1;
        }
        if (b[i] != '[') {
            ++unknown_;
            return i + 1;
        }
        const std::size_t start = ++i;
        while (i < b.size() && static_cast<unsigned char>(b[i]) >= 0x20 && static_cast<unsigned char>(b[i]) <= 0x3F)
            ++i;
        if (i >= b.size()) return i;
        const std::string_view params = b.substr(start, i - start);
        const char final = b[i];
        const std::vector<int> n = numbers(params);
        const auto arg = [&](std::size_t k, int otherwise) { return k < n.size() && n[k] >= 0 ? n[k] : otherwise; };
        // Must come before the switch, or the final letters of mode changes would be counted as
        // unknown.
        if (!params.empty() && params[0] == '?') return i + 1;  // modes
        switch (final) {
            case 'H':
                // Positions arrive counted from 1; a bare "H" takes both defaults and lands on
                // cell 0, 0. They are not clamped here, because put() ignores a cursor outside the
                // grid.
                row_ = arg(0, 1) - 1;
                column_ = arg(1, 1) - 1;
                break;
            case 'C': column_ = std::min(columns_ - 1, column_ + arg(0, 1)); break;
            case 'D': column_ = std::max(0, column_ - arg(0, 1)); break;
            case 'B': row_ = std::min(rows_ - 1, row_ + arg(0, 1)); break;
            case 'G': column_ = arg(0, 1) - 1; break;
            case 'J':
                // Clearing fills with the current colours, not the defaults, and leaves the cursor
                // where it is.
                if (arg(0, 0) == 2)
                    for (EmulatedCell& c : cells_) c = {U' ', fg_, bg_};
                else
                    ++unknown_;
                break;
            case 't': break;
            case 'm': colors(n); break;
            default: ++unknown_;
        }
        return i + 1;
    }

    void colors(const std::vector<int>& n) {
        for (std::size_t k = 0; k < n.size(); ++k) {
            // A missing parameter counts as 0, so a bare "m" resets both colours.
            const int p = n[k] < 0 ? 0 : n[k];
            if (p == 0) {
                fg_ = bg_ = 0xFFFFFFFF;
            } else if (p == 39 || p == 49) {
                (p == 39 ? fg_ : bg_) = 0xFFFFFFFF;
            } else if ((p == 38 || p == 48) && k + 1 < n.size() && n[k + 1] == 2 && k + 4 < n.size()) {
                (p == 38 ? fg_ : bg_) = static_cast<std::uint32_t>(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
                // Skips the parameters just used, so they are not read as codes of their own:
                // 38;2;255;128;0 sets 0xFF8000 and uses all five.
                k += 4;
            } else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
                (p == 38 ? fg_ : bg_) = static_cast<std::uint32_t>(n[k + 2]);
                k += 2;
            } else if (p >= 30 && p <= 37) {
                fg_ = static_cast<std::uint32_t>(p - 30);
            } else if (p >= 90 && p <= 97) {
                // Bright colours follow the eight basic ones: 91 becomes index 9.
                fg_ = static_cast<std::uint32_t>(p - 90 + 8);
            } else if (p >= 40 && p <= 47) {
                bg_ = static_cast<std::uint32_t>(p - 40);
            } else if (p >= 100 && p <= 107) {
                bg_ = static_cast<std::uint32_t>(p - 100 + 8);
            } else {
                ++unknown_;
            }
        }
    }

    int columns_, rows_;
    std::vector<EmulatedCell> cells_;
    int row_ = 0, column_ = 0;
    std::uint32_t fg_ = 0xFFFFFFFF, bg_ = 0xFFFFFFFF;
    int unknown_ = 0;
};
