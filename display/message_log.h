#pragma once
// The message log: the messages posted lately, more than the box holds, newest
// at the bottom, scrolled with the arrows and PgUp/PgDn until Esc or Enter.

// Rows of messages on one page of the log.
inline constexpr int kLogRows = 52;

// Shows the log over the screen in view and gives that screen back when left; takes no game time.
void showMessageLog();
