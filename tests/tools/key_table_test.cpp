/*
 * Tests the key table that is generated into the documentation, in Markdown and in man page form.
 * One test puts the table between its marks in sample texts; the other looks for single rows that
 * need care in each format.
 */
#include "tools/key_table.h"

#include <gtest/gtest.h>

#include <string>

// Only the lines between the marks are made; a file whose marks are not there
// once each, in order, is left alone.
TEST(KeyTable, TheTableGoesBetweenItsMarksOnly) {
    for (const KeyTableFormat format : {KeyTableFormat::Markdown, KeyTableFormat::ManPage}) {
        const KeyTableMarks marks = keyTableMarks(format);
        // A mark counts together with its line break, as it must fill a line.
        const std::string begin = std::string(marks.begin) + "\n", end = std::string(marks.end) + "\n";
        const std::string made = keyTable(format);
        struct Case {
            std::string text;
            std::optional<std::string> result;
        };
        // The third case holds a table that is already up to date and must come back unchanged, so
        // a second run alters nothing. Where nullopt is expected, the text is refused as a whole.
        const Case cases[] = {
            {"above\n" + begin + "stale\nlines\n" + end + "below\n", "above\n" + begin + made + end + "below\n"},
            {begin + end, begin + made + end},
            {"above\n" + begin + made + end, "above\n" + begin + made + end},
            {"no marks at all\n", std::nullopt},
            {end + begin, std::nullopt},
            {begin + "stale\n", std::nullopt},
            {begin + end + begin + end, std::nullopt},
            {"text " + begin + end, std::nullopt},  // a mark is a line of its own
        };
        for (const Case& c : cases) EXPECT_EQ(withKeyTable(c.text, format), c.result) << c.text;
    }
}

TEST(KeyTable, KeysAreWrittenSafelyForEachReader) {
    const std::string markdown = keyTable(KeyTableFormat::Markdown);
    // Key names stand in backquotes, but the close button is no key and has none.
    EXPECT_NE(markdown.find("| `Shift+Up` | run north |\n"), std::string::npos);
    EXPECT_NE(markdown.find("| close button | ask to save, then quit |\n"), std::string::npos);
    EXPECT_EQ(markdown.find("`1`"), std::string::npos) << "the cheat keys stay off the table";
    const std::string man = keyTable(KeyTableFormat::ManPage);
    EXPECT_NE(man.find(".B \\-\nvolume down\n"), std::string::npos) << "a minus sign, not a hyphen";
    EXPECT_NE(man.find("\nclose button\nask to save, then quit\n"), std::string::npos);
}
