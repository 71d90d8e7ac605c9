#pragma once
// What the terminfo entry of $TERM says of colour: kept apart because
// terminfo's header defines macros (columns, lines, ...) that clash with names
// everywhere else.

struct TerminfoColors {
    int colors = -1;   // -1 where there is no entry or it gives no count
    bool rgb = false;  // the entry says it takes 24-bit colour (its RGB flag)
};

TerminfoColors terminfoColors(int fd);
