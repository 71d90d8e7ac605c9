/*
 * Loads the terminfo entry, reads its colour support and frees it again.
 */
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

TerminfoColors terminfoColors(int fd) {
    TerminfoColors found;
    int error = 0;
    // Given the error pointer, setupterm returns on failure instead of exiting the program.
    if (setupterm(nullptr, fd, &error) != OK) return found;
    found.colors = tigetnum(const_cast<char*>("colors"));
    found.rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetflag(const_cast<char*>("Tc")) > 0;
    del_curterm(cur_term);
    return found;
}
