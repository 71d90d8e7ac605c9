#include "display/pictures.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/title_picture.h"
#include "test_support.h"

namespace {

class Pictures : public GameTest {};

std::uint32_t pixelAt(int row, int column) {
    const Page& p = page(visiblePageIndex());
    return p.pixels[static_cast<std::size_t>(((row - 1) * 8 + 3) * kPageWidth + (column - 1) * 8)];
}

std::uint32_t testColour(std::uint8_t glyph) { return glyph == 'a' ? 0x0000AA : 0x00BB00; }

}  // namespace

TEST_F(Pictures, PictureLoopStartsEveryRowInColumnTwo) {
    drawPicture("aXb\x01\x01XXc\x01", 3, 0x123456, 0x202020, testColour);
    EXPECT_EQ(screenCell(3, 2).glyph, 'a');
    EXPECT_EQ(screenCell(3, 2).fg, 0x0000AAu);
    EXPECT_EQ(screenCell(3, 2).bg, 0x202020u);
    EXPECT_EQ(screenCell(3, 3).glyph, ' ');  // transparent
    EXPECT_EQ(screenCell(3, 4).glyph, 'b');
    EXPECT_EQ(screenCell(3, 4).fg, 0x00BB00u);
    EXPECT_EQ(screenCell(5, 4).glyph, 'c');  // an empty row still ends a row
    EXPECT_EQ(screenText().find_first_not_of(" \n"), static_cast<std::size_t>(2 * 81 + 1));
    EXPECT_EQ(pixelAt(60, 80), 0x202020u);
}

TEST_F(Pictures, NothingIsDrawnBeyondTheLastColumn) {
    // After 78 transparent cells "a" lands in column 80 and "b" would be in column 81.
    drawPicture(std::string(78, 'X') + "ab\x01", 10, 0x123456, 0x202020, testColour);
    EXPECT_EQ(screenCell(10, 80).glyph, 'a');
    EXPECT_EQ(screenText().find('b'), std::string::npos);
}

TEST_F(Pictures, TitlePicture) {
    // Whatever was on the screen before must not show through the transparent cells.
    setColor(0xFFFFFF, 0x123456);
    clearScreen();
    for (int row = 1; row <= kTextRows; ++row) {
        locate(row, 1);
        print(std::string(kTextColumns, '#'));
    }

    drawTitlePicture();
    // 27 rows of 77 characters, each ended by the row-end code.
    std::vector<std::string_view> rows;
    for (std::string_view rest = titlePictureText(); !rest.empty();) {
        const std::size_t end = rest.find('\x01');
        ASSERT_NE(end, std::string_view::npos) << "the last row is ended too";
        rows.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    ASSERT_EQ(rows.size(), 27u);
    for (const std::string_view row : rows) ASSERT_EQ(row.size(), 77u);
    int drawn = 0;
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            const TextCell cell = screenCell(row, column);
            ASSERT_EQ(cell.bg, kTitleBackground);
            const int r = row - 12, c = column - 2;
            const bool inPicture = r >= 0 && r < 27 && c >= 0 && c < 77;
            if (!inPicture || rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == 'X') {
                if (row == 5 || row == 52) continue;
                ASSERT_EQ(cell.glyph, ' ');
                ASSERT_EQ(pixelAt(row, column), kTitleBackground);
                continue;
            }
            const auto glyph = static_cast<std::uint8_t>(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            ASSERT_EQ(cell.glyph, glyph);
            const std::uint32_t expected = glyph == 0xAE   ? 0xFFD700
                                           : glyph == 0xA9 ? 0xFFFFE0
                                           : glyph == 'Q'  ? 0xFF6347
                                                           : 0x00C957;
            ASSERT_EQ(cell.fg, expected);
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 27 * 77 / 3);  // a picture, not an empty frame

    EXPECT_EQ(screenRow(5).substr(35, 9), "Gravemire");
    EXPECT_EQ(screenCell(5, 36).fg, 0xFF0000u);
    EXPECT_EQ(screenRow(52).substr(21, 37), "The Search for the Crown of Ostrevane");
    EXPECT_EQ(screenCell(52, 22).fg, 0xFFD700u);
}
