/*
 * Checks the message box: what postMessage records, how the box looks, and the frame, centring and
 * notice helpers. Posting both records and redraws, so the box tests read the screen straight
 * after their posts. The history runs newest first, and the screen rows follow the same order.
 * Notices wait for a key, which the tests supply through the scripted backend.
 */
#include "display/messages.h"

#include "test_support.h"

namespace {

class MessageBox : public GameTest {
protected:
    // Unused slots of the history are empty strings at the old end. They are dropped so that a
    // case lists only what it recorded; an empty string between two messages would still show up.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const std::string& e : messageHistory()) out.push_back(e);
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;  // newest first
    }
};

}  // namespace

TEST_F(MessageBox, HistoryRules) {
    struct Case {
        const char* what;
        std::vector<std::string> posts;
        std::vector<std::string> expected;  // newest first
    };
    const std::string sixty(60, 'x');
    const Case cases[] = {
        {"a repeat is recorded once", {"Door is locked.", "Door is locked."}, {"Door is locked."}},
        {"A, B, A keeps all three", {"A", "B", "A"}, {"A", "B", "A"}},
        {"spaces alone record nothing", {"   ", ""}, {}},
        {"sixty characters keep the first 53", {sixty}, {std::string(53, 'x')}},
        {"trimmed before comparing", {"Stairs up", "  Stairs up  "}, {"Stairs up"}},
        {"eleven messages drop the first",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         {"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one history, and a leftover newest message could swallow a case's first
        // post as a repeat.
        clearMessageHistory();
        for (const std::string& p : c.posts) postMessage(p);
        EXPECT_EQ(entries(), c.expected);
    }
}

TEST_F(MessageBox, RedrawShowsNewestInYellowInsideTheFrame) {
    postMessage("First");
    postMessage("A rather longer second message");
    postMessage("Third");
    // String index 1 is column 2, so the frame covers columns 2 to 58 and rows 45 to 56. That
    // leaves rows 46 to 55, one for each of the ten messages kept.
    EXPECT_EQ(screenRow(45).substr(1, 57), "\xC9" + std::string(55, '\xCD') + "\xBB");
    EXPECT_EQ(screenRow(56).substr(1, 57), "\xC8" + std::string(55, '\xCD') + "\xBC");
    // This row held the longer second message until the third was posted, so the blank after the
    // text shows that the old text was cleared.
    EXPECT_EQ(screenRow(46).substr(1, 7), "\xBAThird ");
    EXPECT_EQ(screenCell(46, 3).fg, 0xFFFF00u);
    EXPECT_EQ(screenRow(47).substr(2, 31), "A rather longer second message ");
    EXPECT_EQ(screenCell(47, 3).fg, 0xFFFFFFu);
    EXPECT_EQ(screenRow(48).substr(2, 6), "First ");
    EXPECT_EQ(screenCell(50, 58).glyph, 0xBA);
}

TEST_F(MessageBox, FrameGeometry) {
    // The two sizes do not count alike: 76 is the number of bars between the corners in columns 2
    // and 79, while 58 is the full height, rows 2 to 59.
    drawFrame(0x00FF00, 2, 2, 76, 58);
    EXPECT_EQ(screenCell(2, 2).glyph, 0xC9);
    EXPECT_EQ(screenCell(2, 79).glyph, 0xBB);
    EXPECT_EQ(screenCell(59, 2).glyph, 0xC8);
    EXPECT_EQ(screenCell(59, 79).glyph, 0xBC);
    EXPECT_EQ(screenCell(30, 2).glyph, 0xBA);
    EXPECT_EQ(screenCell(30, 79).glyph, 0xBA);
    EXPECT_EQ(screenCell(2, 80).glyph, ' ');
    EXPECT_EQ(screenCell(2, 2).fg, 0x00FF00u);
}

TEST_F(MessageBox, PrintCenteredRoundsHalvesToEven) {
    struct Case {
        std::size_t length;
        int column;
    };
    // The start is (80 - length) / 2 with halves going to the even column: 9 gives 35.5 and so 36,
    // while 7 gives 36.5 and also 36. Plain rounding up would put 7 in column 37.
    for (const Case c :
         {Case{10, 35}, Case{9, 36}, Case{5, 38}, Case{7, 36}, Case{11, 34}, Case{13, 34}, Case{0, 40}}) {
        locate(1, 1);
        printCentered(2, std::string(c.length, 'w'));
        // The start column is inferred from the cursor, which is left just after the last
        // character.
        EXPECT_EQ(cursorColumn(), c.column + static_cast<int>(c.length)) << "length " << c.length;
    }
}

TEST_F(MessageBox, NoticeTakesTheKeyThatEndsItAndErasesItself) {
    keys.pushKeys({"x", "y", "z"});
    showNotice("Evaluation failed.");
    EXPECT_EQ(keys.pendingKeys(), 2u);  // the next keys are still to come
    // A plain poll sees no key although two are still scripted, and it uses none up.
    EXPECT_EQ(inkey(), "");
    EXPECT_EQ(keys.pendingKeys(), 2u);
    EXPECT_EQ(screenRow(58), std::string(80, ' '));
    showNotice("Second.");
    showNotice("Third.");
    EXPECT_EQ(keys.pendingKeys(), 0u);
    // With no key to end the wait, a scripted run stops cleanly instead of hanging.
    EXPECT_THROW(showNotice("Nothing to drop."), KeyScriptExhausted);
    // The wait was cut short before the notice could erase itself, so its text is still in the
    // row.
    EXPECT_EQ(screenRow(58).substr(1, 16), "Nothing to drop.");
}
