#pragma once
// The command line's answers on Windows, where the game is a windowed program:
// into the file or pipe its output goes to, else into the console it was
// started from (AttachConsole), else in a message box.

#include <string_view>

// Text for the standard output (help, version) or, as an error, for the standard error.
void tellOnConsole(std::string_view utf8, bool error);
